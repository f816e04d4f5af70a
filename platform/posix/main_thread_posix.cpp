// The posix stand-in for the main thread's message queue: one process-wide
// queue of pending hand-overs that pump_main_thread() works off.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/main_thread.h"

namespace platform {
namespace {

class PosixHandOver;

struct Queue {
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<std::shared_ptr<PosixHandOver>> pending;
};

// Never destroyed: background threads may still use it while the process
// runs its exit-time destructors.
Queue& queue() {
  static Queue* q = new Queue;
  return *q;
}

enum class State { kIdle, kPending, kRunning, kDone };

class PosixHandOver final : public HandOver, public std::enable_shared_from_this<PosixHandOver> {
 public:
  PosixHandOver(Work work, void* context) : work_(work), context_(context) {}

  bool run(int* result) override {
    Queue& q = queue();
    std::unique_lock<std::mutex> guard(q.lock);
    if (closed_ || state_ != State::kIdle) return false;
    state_ = State::kPending;
    q.pending.push_back(shared_from_this());
    q.arrived.notify_all();
    finished_.wait(guard, [&] { return closed_ || state_ == State::kDone; });
    if (state_ != State::kDone) return false;
    state_ = State::kIdle;
    if (result) *result = result_;
    return true;
  }

  void close() override {
    Queue& q = queue();
    std::lock_guard<std::mutex> guard(q.lock);
    if (closed_) return;
    closed_ = true;
    for (auto it = q.pending.begin(); it != q.pending.end();) {
      it = it->get() == this ? q.pending.erase(it) : it + 1;
    }
    finished_.notify_all();
  }

  // With the queue's lock held; runs the work without it.
  void service(std::unique_lock<std::mutex>& guard) {
    if (closed_ || state_ != State::kPending) return;
    state_ = State::kRunning;
    guard.unlock();
    int result = work_(context_);
    guard.lock();
    result_ = result;
    state_ = State::kDone;
    finished_.notify_all();
  }

 private:
  Work work_;
  void* context_;
  // Guarded by the queue's lock.
  std::condition_variable finished_;
  State state_ = State::kIdle;
  bool closed_ = false;
  int result_ = 0;
};

}  // namespace

std::shared_ptr<HandOver> HandOver::create(Work work, void* context) {
  return std::make_shared<PosixHandOver>(work, context);
}

int pump_main_thread(std::uint32_t timeout_ms) {
  Queue& q = queue();
  std::unique_lock<std::mutex> guard(q.lock);
  q.arrived.wait_for(guard, std::chrono::milliseconds(timeout_ms), [&] { return !q.pending.empty(); });
  // Only what is pending now: a worker that hands over again at once must
  // not keep the caller in here for ever.
  std::size_t waiting = q.pending.size();
  int ran = 0;
  while (waiting-- > 0 && !q.pending.empty()) {
    std::shared_ptr<PosixHandOver> next = std::move(q.pending.front());
    q.pending.pop_front();
    next->service(guard);
    ++ran;
  }
  return ran;
}

}  // namespace platform
