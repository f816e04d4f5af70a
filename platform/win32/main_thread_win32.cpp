// The hand-over travels as a posted message to a message-only window of the
// main thread, so it runs wherever that thread dispatches messages: the
// host's loop, a modal dialog's loop or pump_main_thread().
#include <windows.h>

#include <atomic>
#include <new>
#include <stdexcept>

#include "platform/main_thread.h"

namespace platform {
namespace {

constexpr UINT kWorkMessage = WM_APP + 0x2A1;
const wchar_t kClassName[] = L"ZenMainThreadHandOver";

LRESULT CALLBACK hand_over_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

HINSTANCE this_module() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&hand_over_proc), &module);
  return module;
}

bool register_class(HINSTANCE instance) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, kClassName, &existing)) {
    if (existing.lpfnWndProc == hand_over_proc) return true;
    // Left behind by an earlier load of this module at the same address.
    UnregisterClassW(kClassName, instance);
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = hand_over_proc;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

enum State : int { kIdle, kPending, kRunning };

// The worker waits on Windows events rather than a condition variable: they
// wake several times faster, which matters at one hand-over per tick.
class Win32HandOver final : public HandOver {
 public:
  Win32HandOver(Work work, void* context)
      : work_(work),
        context_(context),
        owner_(GetCurrentThreadId()),
        done_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
        closed_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

  ~Win32HandOver() override {
    if (done_) CloseHandle(done_);
    if (closed_) CloseHandle(closed_);
  }

  // The window holds a strong reference (released when it is destroyed), so
  // the object outlives every message that can reach it.
  static std::shared_ptr<Win32HandOver> make(Work work, void* context) {
    HINSTANCE instance = this_module();
    if (!register_class(instance)) throw std::runtime_error("cannot register the hand-over window class");
    auto self = std::make_shared<Win32HandOver>(work, context);
    if (!self->done_ || !self->closed_) throw std::runtime_error("cannot create the hand-over events");
    auto* holder = new std::shared_ptr<Win32HandOver>(self);
    HWND window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window) {
      delete holder;
      throw std::runtime_error("cannot create the hand-over window");
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(holder));
    self->window_.store(window);
    return self;
  }

  bool run(int* result) override {
    if (closed_flag_.load()) return false;
    int expected = kIdle;
    if (!state_.compare_exchange_strong(expected, kPending)) return false;
    HWND window = window_.load();
    while (!window || !PostMessageW(window, kWorkMessage, 0, 0)) {
      // A full queue drains; a window that is gone means the channel closed.
      if (closed_flag_.load() || !window || !IsWindow(window)) {
        state_.store(kIdle);
        return false;
      }
      Sleep(1);
    }
    HANDLE events[2] = {done_, closed_};
    if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) return false;
    if (result) *result = result_;
    return true;
  }

  void close() override {
    closed_flag_.store(true);
    SetEvent(closed_);
    HWND window = window_.exchange(nullptr);
    if (!window) return;
    // Only the owning thread may destroy the window; anyone else asks it to.
    if (GetCurrentThreadId() == owner_) {
      DestroyWindow(window);
    } else {
      PostMessageW(window, WM_CLOSE, 0, 0);
    }
  }

  void service() {
    if (closed_flag_.load()) return;
    int expected = kPending;
    if (!state_.compare_exchange_strong(expected, kRunning)) return;
    result_ = work_(context_);
    state_.store(kIdle);
    SetEvent(done_);  // publishes result_ to the waiting thread
  }

 private:
  Work work_;
  void* context_;
  DWORD owner_;
  HANDLE done_;    // auto-reset: the work ran
  HANDLE closed_;  // manual-reset: the channel is closed
  std::atomic<HWND> window_{nullptr};
  std::atomic<bool> closed_flag_{false};
  std::atomic<int> state_{kIdle};
  int result_ = 0;
};

LRESULT CALLBACK hand_over_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* holder = reinterpret_cast<std::shared_ptr<Win32HandOver>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == kWorkMessage) {
    if (holder) {
      std::shared_ptr<Win32HandOver> self = *holder;  // the work may close the channel
      self->service();
    }
    return 0;
  }
  if (message == WM_NCDESTROY && holder) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    delete holder;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

std::shared_ptr<HandOver> HandOver::create(Work work, void* context) {
  return Win32HandOver::make(work, context);
}

int pump_main_thread(std::uint32_t timeout_ms) {
  const DWORD start = GetTickCount();
  int ran = 0;
  MSG msg;
  for (;;) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the real loop
        return ran;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      // A worker posts again as soon as it is served; don't stay for ever.
      if (++ran >= 1000) return ran;
    }
    if (ran) return ran;
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeout_ms) return 0;
    MsgWaitForMultipleObjectsEx(0, nullptr, timeout_ms - elapsed, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

}  // namespace platform
