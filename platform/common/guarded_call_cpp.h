// The C++ half of guarded_call, shared by both backends: it runs innermost,
// so no C++ exception ever crosses the frame that catches the system's.
#pragma once
#include "platform/guarded_call.h"

namespace platform {

struct CppCall {
  GuardedWork work;
  void* context;
  Caught* caught;
};

void call_catching_cpp(void* call);

}  // namespace platform
