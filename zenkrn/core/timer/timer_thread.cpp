/*
 * Runs a worker thread that paces a timer kernel without calling it directly: each round hands one
 * tick to the main thread and acts on its answer. The setters change flags under lock_ and then
 * set wake_, so that a waiting or sleeping worker looks at them again. After kPassOver the worker
 * sleeps, while after kMore it hands over the next tick at once. terminate() stops it both by flag
 * and by closing the hand-over, and a started thread keeps the object alive until body() has
 * returned.
 */
#include "timer/timer_thread.h"

#include <chrono>
#include <thread>

#include "platform/thread.h"
#include "timer/timer_kernel.h"

namespace zenkrn::timer {

std::atomic<int> TTimerThread::alive_{0};

TTimerThread::TTimerThread(TimerKernel* kernel, std::uint32_t sleep_ms)
    : kernel_(kernel), hand_over_(platform::HandOver::create(&TTimerThread::run_ticks, this)), sleep_ms_(sleep_ms) {}

TTimerThread::~TTimerThread() { hand_over_->close(); }

namespace {
void thread_entry(void* context) {
  auto* self = static_cast<std::shared_ptr<TTimerThread>*>(context);
  (*self)->body();
  delete self;
}
}  // namespace

bool TTimerThread::start() {
  // This heap-held reference passes to the new thread, where thread_entry deletes it; if no thread
  // starts, it is deleted here. The object must already be owned by a shared_ptr.
  auto* self = new std::shared_ptr<TTimerThread>(shared_from_this());
  if (platform::start_detached_thread(&thread_entry, self)) return true;
  delete self;
  return false;
}

int TTimerThread::run_ticks(void* context) {
  auto* self = static_cast<TTimerThread*>(context);
  // A tick that still arrives after terminate() must not reach the kernel.
  if (!self->kernel_) return static_cast<int>(Tick::kPaused);
  return static_cast<int>(self->kernel_->run_ticks());
}

void TTimerThread::body() {
  alive_.fetch_add(1);
  int applied_priority = 3;
  for (;;) {
    bool go = false;
    int priority = 3;
    {
      // The lock is dropped before the hand-over: the setters take it on the main thread, which
      // must stay free to answer the tick.
      std::lock_guard<std::mutex> guard(lock_);
      if (terminate_) break;
      go = running_ && !suspended_ && !ring_empty_;
      priority = priority_;
    }
    if (!go) {
      // Paused, suspended or with nothing to visit, the worker waits here
      // rather than handing over empty ticks.
      wake_.wait(platform::AutoResetEvent::kForever);
      continue;
    }
    // Priority is applied by the worker to itself, just before a tick, and only on change; 3
    // matches the default, so a new worker makes no call.
    if (priority != applied_priority) {
      applied_priority = priority;
      platform::set_current_thread_priority(priority);
    }
    int answer = 0;
    if (!hand_over_->run(&answer)) break;  // the channel closed: the kernel is gone
    if (answer == static_cast<int>(Tick::kPassOver) && !sleep_after_pass()) break;
  }
  alive_.fetch_sub(1);
}

bool TTimerThread::sleep_after_pass() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point pass_end = Clock::now();
  for (;;) {
    std::uint32_t sleep_ms;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (terminate_) return false;
      sleep_ms = sleep_ms_;
    }
    if (sleep_ms == 0) {
      std::this_thread::yield();
      return true;
    }
    // Measured from the end of the pass, so a new sleep time counts at once.
    const auto left = pass_end + std::chrono::milliseconds(sleep_ms) - Clock::now();
    if (left <= Clock::duration::zero()) return true;
    // Rounded up so that the wait does not end early: with 15 ms set and 2.3 ms gone, 12.7 ms are
    // left and the wait is 13.
    const auto left_ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    // kForever would wait without a timeout, so the longest wait is one less.
    const std::uint32_t wait_ms =
        left_ms >= platform::AutoResetEvent::kForever ? platform::AutoResetEvent::kForever - 1
                                                      : static_cast<std::uint32_t>(left_ms);
    // A timeout ends the sleep; a signal means a flag changed, so the rest is worked out again.
    if (!wake_.wait(wait_ms)) return true;
  }
}

void TTimerThread::set_running(bool running) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    running_ = running;
  }
  wake_.set();
}

void TTimerThread::set_suspended(bool suspended) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    suspended_ = suspended;
  }
  wake_.set();
}

void TTimerThread::set_priority(int level) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    priority_ = level;
  }
  wake_.set();
}

void TTimerThread::set_sleep_time(std::uint32_t ms) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    sleep_ms_ = ms;
  }
  wake_.set();
}

void TTimerThread::set_ring_empty(bool empty) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // An unchanged value returns before wake_ is set and does not disturb the worker.
    if (ring_empty_ == empty) return;
    ring_empty_ = empty;
  }
  wake_.set();
}

void TTimerThread::terminate() {
  kernel_ = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    terminate_ = true;
  }
  wake_.set();
  hand_over_->close();
}

void TTimerThread::restart() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // terminate_ is left alone, so this does not revive a worker already told to end.
    running_ = true;
    suspended_ = false;
    priority_ = 3;
  }
  wake_.set();
}

bool TTimerThread::running() const {
  std::lock_guard<std::mutex> guard(lock_);
  return running_;
}

bool TTimerThread::suspended() const {
  std::lock_guard<std::mutex> guard(lock_);
  return suspended_;
}

int TTimerThread::priority() const {
  std::lock_guard<std::mutex> guard(lock_);
  return priority_;
}

int TTimerThread::alive() { return alive_.load(); }

}  // namespace zenkrn::timer
