#include "timer/timer_thread.h"

#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

#include "platform/thread.h"
#include "timer/timer_kernel.h"

namespace zenkrn::timer {

std::atomic<int> TTimerThread::alive_{0};

TTimerThread::TTimerThread(TimerKernel* kernel, std::uint32_t sleep_ms)
    : kernel_(kernel), hand_over_(platform::HandOver::create(&TTimerThread::run_tick, this)), sleep_ms_(sleep_ms) {}

TTimerThread::~TTimerThread() { hand_over_->close(); }

namespace {
void thread_entry(void* context) {
  auto* self = static_cast<std::shared_ptr<TTimerThread>*>(context);
  (*self)->body();
  delete self;
}
}  // namespace

bool TTimerThread::start() {
  auto* self = new std::shared_ptr<TTimerThread>(shared_from_this());
  if (platform::start_detached_thread(&thread_entry, self)) return true;
  delete self;
  return false;
}

int TTimerThread::run_tick(void* context) {
  auto* self = static_cast<TTimerThread*>(context);
  if (!self->kernel_) return static_cast<int>(Tick::kPaused);
  return static_cast<int>(self->kernel_->tick());
}

void TTimerThread::body() {
  alive_.fetch_add(1);
  int applied_priority = 3;
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    // Paused, suspended or with nothing to visit, the worker waits here
    // rather than handing over empty ticks.
    wake_.wait(guard, [&] { return terminate_ || (running_ && !suspended_ && !ring_empty_); });
    if (terminate_) break;
    if (priority_ != applied_priority) {
      applied_priority = priority_;
      platform::set_current_thread_priority(applied_priority);
    }
    guard.unlock();
    int answer = 0;
    const bool ran = hand_over_->run(&answer);
    guard.lock();
    if (!ran) break;  // the channel closed: the kernel is gone
    if (answer != static_cast<int>(Tick::kPassOver)) continue;
    // The pause after a pass. A new sleep time takes effect at once.
    const auto pass_end = std::chrono::steady_clock::now();
    for (;;) {
      if (terminate_) break;
      if (sleep_ms_ == 0) {
        guard.unlock();
        std::this_thread::yield();
        guard.lock();
        break;
      }
      const std::uint64_t changes = sleep_changes_;
      const auto deadline = pass_end + std::chrono::milliseconds(sleep_ms_);
      if (!wake_.wait_until(guard, deadline, [&] { return terminate_ || sleep_changes_ != changes; })) break;
    }
  }
  guard.unlock();
  alive_.fetch_sub(1);
}

void TTimerThread::set_running(bool running) {
  std::lock_guard<std::mutex> guard(lock_);
  running_ = running;
  wake_.notify_all();
}

void TTimerThread::set_suspended(bool suspended) {
  std::lock_guard<std::mutex> guard(lock_);
  suspended_ = suspended;
  wake_.notify_all();
}

void TTimerThread::set_priority(int level) {
  std::lock_guard<std::mutex> guard(lock_);
  priority_ = level;
  wake_.notify_all();
}

void TTimerThread::set_sleep_time(std::uint32_t ms) {
  std::lock_guard<std::mutex> guard(lock_);
  sleep_ms_ = ms;
  ++sleep_changes_;
  wake_.notify_all();
}

void TTimerThread::set_ring_empty(bool empty) {
  std::lock_guard<std::mutex> guard(lock_);
  if (ring_empty_ == empty) return;
  ring_empty_ = empty;
  wake_.notify_all();
}

void TTimerThread::terminate() {
  kernel_ = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    terminate_ = true;
    wake_.notify_all();
  }
  hand_over_->close();
}

void TTimerThread::restart() {
  std::lock_guard<std::mutex> guard(lock_);
  running_ = true;
  suspended_ = false;
  priority_ = 3;
  wake_.notify_all();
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
