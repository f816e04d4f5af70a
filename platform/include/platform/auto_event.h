// An auto-reset event: set() lets one wait() through (now or later); many
// set() calls before a wait() count as one. Waits use the system's own
// primitive, which wakes far more promptly on win32 than a timed wait on a
// condition variable does.
#pragma once
#include <cstdint>
#include <memory>

namespace platform {

class AutoResetEvent {
 public:
  static constexpr std::uint32_t kForever = 0xFFFFFFFFu;

  AutoResetEvent();  // throws std::bad_alloc or std::runtime_error
  ~AutoResetEvent();
  AutoResetEvent(const AutoResetEvent&) = delete;
  AutoResetEvent& operator=(const AutoResetEvent&) = delete;

  void set();
  // True when the event was set, false when timeout_ms passed first.
  bool wait(std::uint32_t timeout_ms);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
