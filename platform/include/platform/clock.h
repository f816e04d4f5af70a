// The system millisecond counter and the resolution of the system timer.
#pragma once
#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, on a 32-bit counter that wraps from
// 4294967295 to 0 (about every 49.7 days). Callers compare readings by
// unsigned subtraction.
std::uint32_t milliseconds();

// Gives up the processor for about that many milliseconds.
void sleep_ms(std::uint32_t ms);

// Asks for (and later gives back) a system timer resolution of the given
// milliseconds, so short sleeps and waits end close to their time. Each
// request must be matched by one release of the same value.
void request_timer_resolution(std::uint32_t ms);
void release_timer_resolution(std::uint32_t ms);

}  // namespace platform
