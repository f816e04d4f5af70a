#include "../common/guarded_call_cpp.h"

namespace platform {

// Faults are signals here and are not turned into exceptions.
Caught guarded_call(GuardedWork work, void* context) {
  Caught caught;
  CppCall call{work, context, &caught};
  call_catching_cpp(&call);
  return caught;
}

}  // namespace platform
