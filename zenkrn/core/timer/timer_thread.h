// TTimerThread: the worker that paces the ring. It never touches the ring
// itself: it hands each tick to the main thread (which walks the ring there)
// and only reads the few flags below, which the main thread sets under lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/auto_event.h"
#include "platform/main_thread.h"

namespace zenkrn::timer {

class TimerKernel;

// What a tick tells the worker.
enum class Tick : int {
  kMore = 0,      // the pass goes on: hand over the next tick at once
  kPassOver = 1,  // the cursor is back at the sentinel: sleep, then go on
  kPaused = 2,    // running is clear: nothing was done
};

class TTimerThread : public std::enable_shared_from_this<TTimerThread> {
 public:
  // On the main thread, whose messages (win32) or pump (posix) will run the
  // ticks. Throws when the hand-over channel cannot be made.
  TTimerThread(TimerKernel* kernel, std::uint32_t sleep_ms);
  ~TTimerThread();
  TTimerThread(const TTimerThread&) = delete;
  TTimerThread& operator=(const TTimerThread&) = delete;

  // Starts the thread; it holds its own reference and frees the object (if
  // it is the last holder) when its body ends. False when no thread started.
  bool start();

  // Main thread only.
  void set_running(bool running);
  void set_suspended(bool suspended);
  void set_priority(int level);
  void set_sleep_time(std::uint32_t ms);
  void set_ring_empty(bool empty);
  // Asks the body to end (no wait) and closes the hand-over; the kernel is
  // never reached through this object again.
  void terminate();
  // As a freshly started worker: running, not suspended, normal priority.
  void restart();

  bool running() const;
  bool suspended() const;
  int priority() const;

  // Worker bodies that have started and not yet ended, in this module.
  static int alive();

  // The body, on the worker thread (public so a test can run it itself).
  void body();

 private:
  static int run_ticks(void* self);  // main thread, through the hand-over
  // Sleeps after a pass; false when asked to end meanwhile.
  bool sleep_after_pass();

  TimerKernel* kernel_;  // main thread only
  std::shared_ptr<platform::HandOver> hand_over_;
  platform::AutoResetEvent wake_;  // set whenever a flag below changes

  mutable std::mutex lock_;
  bool running_ = true;
  bool suspended_ = false;
  bool terminate_ = false;
  bool ring_empty_ = true;
  int priority_ = 3;
  std::uint32_t sleep_ms_;

  static std::atomic<int> alive_;
};

}  // namespace zenkrn::timer
