#include <errno.h>
#include <time.h>

#include "platform/clock.h"

namespace platform {

void sleep_ms(std::uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

std::uint32_t milliseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Truncated to 32 bits on purpose: the counter wraps like the Windows one.
  std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                     static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

// The posix timers already wake within well under a millisecond.
void request_timer_resolution(std::uint32_t) {}
void release_timer_resolution(std::uint32_t) {}

}  // namespace platform
