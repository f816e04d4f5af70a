#include "timer/timer_kernel.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "library.h"
#include "platform/beep.h"
#include "platform/clock.h"
#include "platform/guarded_call.h"

namespace zenkrn::timer {
namespace {

void ZENCALL do_nothing(std::int32_t) {}

constexpr int kHighestPriorityLevel = 6;

struct CallbackCall {
  TTimerTaskProc callback;
  std::int32_t user_value;
};

void call_task(void* p) {
  auto* c = static_cast<CallbackCall*>(p);
  c->callback(c->user_value);
}

void report_failed_callback(const platform::Caught& caught) {
  try {
    char code[32];
    std::snprintf(code, sizeof code, "exception 0x%08lX", static_cast<unsigned long>(caught.system_code));
    debug_out(std::string("timer task callback failed: ") + (caught.system_code ? code : caught.what));
  } catch (...) {
  }
}

}  // namespace

TimerKernel::TimerKernel() = default;

TimerKernel::~TimerKernel() { destroy(); }

std::uint32_t TimerKernel::now() const { return clock_ ? clock_() : platform::milliseconds(); }

void TimerKernel::make_sentinel() {
  auto* s = new TTimerTask{0, 60000, 0, &do_nothing, 0, 0, nullptr, nullptr};
  s->previous = s;
  s->next = s;
  sentinel_ = s;
  cursor_ = s;
}

bool TimerKernel::contains(const TTimerTask* task) const {
  if (!sentinel_ || !task) return false;
  for (const TTimerTask* t = sentinel_->next; t != sentinel_; t = t->next) {
    if (t == task) return true;
  }
  return false;
}

void TimerKernel::insert_after(TTimerTask* at, TTimerTask* task) {
  task->previous = at;
  task->next = at->next;
  at->next->previous = task;
  at->next = task;
}

void TimerKernel::insert_before(TTimerTask* at, TTimerTask* task) { insert_after(at->previous, task); }

void TimerKernel::unlink_and_free(TTimerTask* task) {
  task->previous->next = task->next;
  task->next->previous = task->previous;
  if (cursor_ == task) {
    cursor_ = task->next;
    // Only a tick advances the cursor after its call; between ticks the moved
    // cursor already names the task the next tick should look at.
    if (in_tick_) cursor_moved_ = true;
  }
  if (calling_ == task) calling_ = nullptr;
  delete task;
  if (count_ > 0 && --count_ == 0) suspend();
  report_ring_state();
}

void TimerKernel::report_ring_state() {
  if (worker_ && sentinel_) worker_->set_ring_empty(sentinel_->next == sentinel_);
}

std::vector<const TTimerTask*> TimerKernel::tasks() const {
  std::vector<const TTimerTask*> out;
  if (!sentinel_) return out;
  for (const TTimerTask* t = sentinel_->next; t != sentinel_; t = t->next) out.push_back(t);
  return out;
}

std::int32_t TimerKernel::init_kernel(std::int32_t value) {
  init_value_ = value;
  if (sentinel_) return kOk;
  try {
    make_sentinel();
    return kOk;
  } catch (...) {
    return kFailed;
  }
}

std::int32_t TimerKernel::add_task(std::int32_t user_value, std::uint32_t interval, TTimerTaskProc callback,
                                   TTimerTask** handle) {
  // Checked first: a task whose handle cannot be delivered would run for ever
  // with nobody able to remove it.
  if (!handle) return kFailed;
  try {
    if (!sentinel_) make_sentinel();
    if (!running_) run();
    resume();
    auto* task = new TTimerTask{user_value, interval, now(), callback, 0, 0, nullptr, nullptr};
    insert_after(cursor_, task);
    ++count_;
    report_ring_state();
    *handle = task;
    return kOk;
  } catch (...) {
    return kFailed;
  }
}

std::int32_t TimerKernel::add_task_before_once(std::int32_t user_value, std::uint32_t interval,
                                               TTimerTaskProc callback) {
  if (!sentinel_) return kNotInitialised;
  try {
    auto* task = new TTimerTask{user_value, interval, 0, callback, 1, 0, nullptr, nullptr};
    insert_before(cursor_, task);
    ++count_;
    report_ring_state();
    return kOk;
  } catch (...) {
    return kFailed;
  }
}

std::int32_t TimerKernel::remove_task(TTimerTask** handle) {
  if (!handle || !*handle) return kNoTask;
  if (!contains(*handle)) return kFailed;
  unlink_and_free(*handle);
  *handle = nullptr;
  return kOk;
}

std::int32_t TimerKernel::set_speed(TTimerTask* task, std::uint32_t interval) {
  if (!contains(task)) return kFailed;
  task->interval = interval;
  return kOk;
}

void TimerKernel::set_priority(std::uint32_t priority) {
  const int level = static_cast<int>(priority & 0xFF);
  // Outside the thread-priority range there is no level to set.
  if (level > kHighestPriorityLevel) return;
  // The worker applies it itself at its next check, suspended or not.
  if (worker_) worker_->set_priority(level);
}

std::uint32_t TimerKernel::set_sleep_time(std::uint32_t ms) {
  sleep_ms_ = ms;
  if (worker_) worker_->set_sleep_time(ms);
  return ms;
}

void TimerKernel::run() {
  if (!sentinel_ || running_) return;
  running_ = true;
  try {
    if (!worker_) {
      auto worker = std::make_shared<TTimerThread>(this, sleep_ms_);
      worker->set_ring_empty(sentinel_->next == sentinel_);
      if (start_threads_ && !worker->start()) throw std::runtime_error("cannot start the timer thread");
      worker_ = std::move(worker);
    } else {
      worker_->restart();
    }
  } catch (...) {
    // Left clear so that a later RunKernel or AddTimerTask tries again.
    running_ = false;
    platform::system_beep();
  }
}

void TimerKernel::pause() {
  running_ = false;
  if (worker_) worker_->set_running(false);
}

void TimerKernel::suspend() {
  if (worker_ && !worker_->suspended()) worker_->set_suspended(true);
}

void TimerKernel::resume() {
  if (worker_ && worker_->suspended()) worker_->set_suspended(false);
}

void TimerKernel::free_ring() {
  if (!sentinel_) return;
  TTimerTask* t = sentinel_->next;
  while (t != sentinel_) {
    TTimerTask* next = t->next;
    delete t;
    t = next;
  }
  delete sentinel_;
}

void TimerKernel::destroy() {
  if (!sentinel_ && !worker_) return;
  running_ = false;
  if (worker_) {
    worker_->terminate();  // no wait: the thread ends by itself
    worker_.reset();
  }
  free_ring();
  sentinel_ = nullptr;
  cursor_ = nullptr;
  cursor_moved_ = false;
  count_ = 0;
  sleep_ms_ = 1;
  in_tick_ = false;
  calling_ = nullptr;
  ++generation_;
}

void TimerKernel::abandon() {
  // The worker object is deliberately leaked: releasing it could run its
  // destructor, which takes a lock that a stopped thread may still hold.
  if (worker_) new std::shared_ptr<TTimerThread>(std::move(worker_));
  worker_.reset();
  free_ring();
  sentinel_ = nullptr;
  cursor_ = nullptr;
  running_ = false;
  count_ = 0;
  ++generation_;
}

Tick TimerKernel::tick() {
  ++ticks_;
  const std::uint32_t time = now();
  if (!sentinel_ || !cursor_ || !running_) return Tick::kPaused;
  // A callback's own message loop may serve a tick of a newer worker only
  // after destroy(), which clears in_tick_; this one has nothing to do.
  if (in_tick_) return Tick::kPassOver;
  if (cursor_ == sentinel_) {
    cursor_ = sentinel_->next;  // a new pass
    if (cursor_ == sentinel_) return Tick::kPassOver;
  }

  in_tick_ = true;
  TTimerTask* task = cursor_;
  if (is_due(time, task->last_run, task->interval)) {
    task->last_run = time;
    task->busy = 1;
    calling_ = task;
    const std::uint64_t generation = generation_;
    // Whatever the host's callback raises (its language's exceptions, a
    // fault) ends here; the tick goes on with the next task.
    if (task->callback) {
      CallbackCall call{task->callback, task->user_value};
      const platform::Caught caught = platform::guarded_call(&call_task, &call);
      if (caught.any) report_failed_callback(caught);
    }
    // Destroyed inside the callback: nothing this tick knew about is left.
    if (generation_ != generation) return Tick::kPassOver;
    // A task removed inside its own callback is gone; it is not touched.
    if (calling_ == task) {
      calling_ = nullptr;
      task->busy = 0;
      if (task->once) unlink_and_free(task);
    }
  }
  if (cursor_moved_) {
    cursor_moved_ = false;
  } else {
    cursor_ = cursor_->next;
  }
  in_tick_ = false;
  return cursor_ == sentinel_ ? Tick::kPassOver : Tick::kMore;
}

Tick TimerKernel::run_ticks() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const std::uint64_t generation = generation_;
  for (;;) {
    const Tick t = tick();
    if (t != Tick::kMore || generation_ != generation) return t;
    // Suspended from a callback: the worker must not go on, not even here.
    if (!worker_ || worker_->suspended()) return t;
    if (Clock::now() - start >= std::chrono::microseconds(batch_budget_us_)) return t;
  }
}

}  // namespace zenkrn::timer
