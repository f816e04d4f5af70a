/*
 * Forwards time calls to Windows; a timer resolution request must be paired with a release of the
 * same value.
 */
#include <windows.h>
#include <mmsystem.h>

#include "platform/clock.h"

namespace platform {

std::uint32_t milliseconds() { return timeGetTime(); }

void sleep_ms(std::uint32_t ms) { Sleep(ms); }

void request_timer_resolution(std::uint32_t ms) { timeBeginPeriod(ms); }

void release_timer_resolution(std::uint32_t ms) { timeEndPeriod(ms); }

}  // namespace platform
