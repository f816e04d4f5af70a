#include <windows.h>
#include <mmsystem.h>

#include "platform/clock.h"

namespace platform {

std::uint32_t milliseconds() { return timeGetTime(); }

void request_timer_resolution(std::uint32_t ms) { timeBeginPeriod(ms); }

void release_timer_resolution(std::uint32_t ms) { timeEndPeriod(ms); }

}  // namespace platform
