// The scheduler's part of loading and unloading zenkrn.dll: 1 ms resolution
// of the system timer while the library is loaded, and a clean kernel at
// both ends.
#include "library.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace {

struct TimerLoad {
  TimerLoad() {
    // Also makes the library object before this one, so it outlives it.
    zenkrn::library().timer.destroy();
    platform::request_timer_resolution(1);
  }
  ~TimerLoad() {
    try {
      if (platform::process_is_ending()) {
        zenkrn::library().timer.abandon();
      } else {
        // The host's last FreeLibrary: the worker is told to end and must be
        // out of this module's code before it goes.
        zenkrn::library().timer.destroy();
        platform::end_detached_threads(2000);
      }
    } catch (...) {
    }
    platform::release_timer_resolution(1);
  }
};

TimerLoad timer_load;

}  // namespace
