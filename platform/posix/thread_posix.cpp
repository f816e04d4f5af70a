#include <system_error>
#include <thread>

#include "platform/thread.h"

namespace platform {

bool start_detached_thread(ThreadEntry entry, void* context) {
  try {
    std::thread(entry, context).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// Nothing unloads the code under a posix thread here.
void end_detached_threads(unsigned) {}

// An ordinary Linux process cannot raise a thread above the default, and
// lowering alone would make the levels asymmetric; the level is left as is.
void set_current_thread_priority(int) {}

// Only the win32 libraries are unloaded by the system at exit.
bool process_is_ending() { return false; }

}  // namespace platform
