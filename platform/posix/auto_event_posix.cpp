/*
 * A flag under a mutex: set() raises it and wakes one waiter, and the wait() that sees it lowers
 * it again, so repeated sets without a wait count as one.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/auto_event.h"

namespace platform {

struct AutoResetEvent::Impl {
  std::mutex lock;
  std::condition_variable changed;
  bool set = false;
};

AutoResetEvent::AutoResetEvent() : impl_(new Impl) {}

AutoResetEvent::~AutoResetEvent() = default;

void AutoResetEvent::set() {
  std::lock_guard<std::mutex> guard(impl_->lock);
  impl_->set = true;
  impl_->changed.notify_one();
}

bool AutoResetEvent::wait(std::uint32_t timeout_ms) {
  std::unique_lock<std::mutex> guard(impl_->lock);
  auto is_set = [&] { return impl_->set; };
  if (timeout_ms == kForever) {
    // The predicate absorbs spurious wakeups and notices a set() that came earlier.
    impl_->changed.wait(guard, is_set);
  } else if (!impl_->changed.wait_for(guard, std::chrono::milliseconds(timeout_ms), is_set)) {
    return false;
  }
  impl_->set = false;
  return true;
}

}  // namespace platform
