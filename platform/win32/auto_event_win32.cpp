/*
 * Wraps a Win32 auto-reset event: a successful wait() consumes the signal, and several set() calls
 * before a wait count as one.
 */
#include <windows.h>

#include <stdexcept>

#include "platform/auto_event.h"

namespace platform {

struct AutoResetEvent::Impl {
  HANDLE event;
};

AutoResetEvent::AutoResetEvent() : impl_(new Impl{CreateEventW(nullptr, FALSE, FALSE, nullptr)}) {
  if (!impl_->event) throw std::runtime_error("cannot create an event");
}

AutoResetEvent::~AutoResetEvent() { CloseHandle(impl_->event); }

void AutoResetEvent::set() { SetEvent(impl_->event); }

// False covers both a timeout and a failed wait.
bool AutoResetEvent::wait(std::uint32_t timeout_ms) {
  return WaitForSingleObject(impl_->event, timeout_ms == kForever ? INFINITE : timeout_ms) == WAIT_OBJECT_0;
}

}  // namespace platform
