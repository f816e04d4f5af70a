// Handing work from a background thread to the main thread and waiting for
// it. On win32 the work travels as a message to a hidden window of the main
// thread and runs while that thread pumps its messages (as any host does, a
// modal message box included). On posix the main thread's own loop runs it
// through pump_main_thread().
#pragma once
#include <cstdint>
#include <memory>

namespace platform {

class HandOver {
 public:
  using Work = int (*)(void* context);

  // Call on the main thread; the work runs on that thread. Throws
  // std::bad_alloc or std::runtime_error when the channel cannot be made.
  static std::shared_ptr<HandOver> create(Work work, void* context);

  // Background thread: has the work run once on the main thread and waits
  // until it has. True with the work's answer in *result; false when the
  // channel was closed before the work ran (then it never will).
  virtual bool run(int* result) = 0;

  // Main thread: closes the channel. A waiting run() returns false, later
  // ones return false at once, and pending work is dropped. Safe to call
  // from inside the work itself and more than once.
  virtual void close() = 0;

  virtual ~HandOver() = default;
};

// The main thread's loop, for hosts without one of their own (tests, tools):
// waits up to timeout_ms for handed-over work (win32: for messages), runs
// what has arrived and returns how many pieces (messages) it ran.
int pump_main_thread(std::uint32_t timeout_ms);

}  // namespace platform
