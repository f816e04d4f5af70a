// The timer-task scheduler: a ring of tasks that starts and ends at a
// sentinel, a cursor that the next tick looks at, and a worker thread that
// hands every tick to the main thread. Everything here except the worker's
// own flags belongs to the main thread: the exports and the ticks run there.
//
// Choices where callers could observe a difference:
// - Once tasks count as tasks. Adding one raises the task count and firing
//   it lowers it, so a fired once task never suspends the worker while other
//   tasks remain.
// - A callback that removes its own task leaves the cursor on the next task
//   (flagged as moved); that task is visited by the next tick, neither
//   skipped nor treated as the one that just ran.
// - Pausing keeps the one worker: it waits until running is set again (or the
//   kernel is destroyed) instead of handing over empty ticks, and RunKernel
//   wakes it rather than starting a second one.
// - An exception from a callback ends that call like a return (the task's
//   busy mark is cleared, a once task is removed, the cursor moves on), so
//   one failing task cannot hold the ring.
// - One hand-over may carry several ticks in a row (up to about 1 ms), so a
//   pass over many small tasks costs one thread switch rather than one per
//   task. The host's messages still get the main thread between batches.
// - Handles are checked against the ring before use: a stale or wild handle
//   gets kFailed instead of a write to freed memory.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "timer/timer_task.h"
#include "timer/timer_thread.h"

namespace zenkrn::timer {

class TimerKernel {
 public:
  using Clock = std::function<std::uint32_t()>;

  TimerKernel();
  ~TimerKernel();
  TimerKernel(const TimerKernel&) = delete;
  TimerKernel& operator=(const TimerKernel&) = delete;

  // The exported operations (results as in Result).
  std::int32_t init_kernel(std::int32_t value);
  std::int32_t add_task(std::int32_t user_value, std::uint32_t interval, TTimerTaskProc callback,
                        TTimerTask** handle);
  std::int32_t add_task_before_once(std::int32_t user_value, std::uint32_t interval, TTimerTaskProc callback);
  std::int32_t remove_task(TTimerTask** handle);
  std::int32_t set_speed(TTimerTask* task, std::uint32_t interval);
  void set_priority(std::uint32_t priority);
  std::uint32_t set_sleep_time(std::uint32_t ms);
  void run();
  void pause();
  void suspend();
  void resume();
  void destroy();

  // One tick: looks at the cursor task, calls it when due, moves the cursor.
  Tick tick();

  // What one hand-over runs: ticks until the pass ends, the kernel pauses,
  // suspends or goes, or the batch budget is spent (at least one tick).
  // Each tick is still exactly one task visit; batching only saves the
  // thread switches, which would otherwise dominate with many tasks.
  Tick run_ticks();

  // Drops everything without waking or waiting for anybody: for a process
  // that is ending, where other threads may have been stopped anywhere.
  void abandon();

  // Seams for tests: the millisecond counter, and whether RunKernel starts a
  // real thread (without one, the test calls tick() itself).
  void set_clock(Clock clock) { clock_ = std::move(clock); }
  void set_start_threads(bool start) { start_threads_ = start; }
  // Microseconds of ticks one hand-over may run; 0 means one tick each.
  void set_batch_budget(std::uint32_t microseconds) { batch_budget_us_ = microseconds; }

  // State, for tests and diagnostics.
  bool initialised() const { return sentinel_ != nullptr; }
  bool running() const { return running_; }
  std::uint32_t task_count() const { return count_; }
  std::uint32_t sleep_time() const { return sleep_ms_; }
  std::int32_t init_value() const { return init_value_; }
  const TTimerTask* sentinel() const { return sentinel_; }
  const TTimerTask* cursor() const { return cursor_; }
  std::vector<const TTimerTask*> tasks() const;  // ring order, sentinel left out
  const TTimerThread* worker() const { return worker_.get(); }
  std::uint64_t ticks() const { return ticks_; }  // ticks served so far

 private:
  std::uint32_t now() const;
  void make_sentinel();
  bool contains(const TTimerTask* task) const;
  void insert_after(TTimerTask* at, TTimerTask* task);
  void insert_before(TTimerTask* at, TTimerTask* task);
  void unlink_and_free(TTimerTask* task);
  void report_ring_state();
  void free_ring();

  Clock clock_;
  bool start_threads_ = true;
  // Long enough to walk a pass of small callbacks at once, short enough that
  // the host's own messages wait no longer than a timer tick anyway.
  std::uint32_t batch_budget_us_ = 1000;

  TTimerTask* sentinel_ = nullptr;
  TTimerTask* cursor_ = nullptr;
  bool running_ = false;
  bool cursor_moved_ = false;
  std::uint32_t count_ = 0;
  std::uint32_t sleep_ms_ = 1;
  std::int32_t init_value_ = 0;
  std::shared_ptr<TTimerThread> worker_;

  bool in_tick_ = false;
  TTimerTask* calling_ = nullptr;  // the task whose callback runs; cleared if it is removed
  std::uint64_t generation_ = 0;   // bumped by destroy(), so a tick notices it from a callback
  std::uint64_t ticks_ = 0;
};

}  // namespace zenkrn::timer
