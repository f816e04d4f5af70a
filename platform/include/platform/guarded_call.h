// Calls into foreign code (a host's callback) so that nothing it raises
// gets past the call: C++ exceptions and, on Windows, the system's
// structured exceptions as well (the exceptions of the host's language are
// raised that way, and so are access violations). The callee's frames are
// unwound, their cleanup handlers run, before guarded_call returns.
#pragma once
#include <cstdint>

namespace platform {

struct Caught {
  bool any = false;
  std::uint32_t system_code = 0;  // a structured exception's code; 0 for a C++ exception
  char what[128] = {};            // a C++ exception's text
};

using GuardedWork = void (*)(void* context);

Caught guarded_call(GuardedWork work, void* context);

}  // namespace platform
