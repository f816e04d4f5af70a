// The task record behind a timer-task handle. The handle callers hold is a
// pointer to one of these; the kernel allocates and frees them.
#pragma once
#include <cstdint>

#include "zenkrn.h"

struct TTimerTask {
  std::int32_t user_value;   // handed to the callback unchanged
  std::uint32_t interval;    // ms, at least this long between two calls
  std::uint32_t last_run;    // millisecond counter at the last call (or registration)
  TTimerTaskProc callback;
  std::uint8_t once;         // removed after its first call
  std::uint8_t busy;         // 1 while the callback runs
  TTimerTask* previous;      // ring links
  TTimerTask* next;
};

namespace zenkrn::timer {

// Export results.
enum Result : std::int32_t {
  kOk = 1,
  kNotInitialised = 2,
  kNoTask = 3,
  kFailed = 10,  // an exception was caught, or the handle is not a live task
};

// Due when at least interval ms have passed since the last run; the unsigned
// difference stays right across the counter's wrap from 4294967295 to 0.
inline bool is_due(std::uint32_t now, std::uint32_t last_run, std::uint32_t interval) {
  return static_cast<std::uint32_t>(now - last_run) >= interval;
}

}  // namespace zenkrn::timer
