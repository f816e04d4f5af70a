/*
 * Runs the window on a thread of its own, which creates it, pumps messages until told to quit and
 * then destroys it. The constructor returns after that thread has published its id, and the
 * destructor uses the id to stop it.
 */
#include <windows.h>

#include <condition_variable>
#include <thread>

#include "copydata_window.h"
#include "platform/window.h"

namespace zentest {

struct CopyDataWindow::Backend {
  std::thread thread;
  DWORD thread_id = 0;
  std::mutex lock;
  std::condition_variable ready;
  bool created = false;
};

// The window lives on its own thread, so senders block on a real
// cross-thread SendMessage.
CopyDataWindow::CopyDataWindow(const std::string& class_name, const std::string& title)
    : backend_(new Backend) {
  Backend* b = backend_.get();
  b->thread = std::thread([this, b, class_name, title] {
    const platform::WindowHandle window = platform::create_copy_data_window(
        class_name, title, [this](std::uintptr_t wparam, std::uint32_t id, const void* data, std::uint32_t size) {
          record(wparam, id, data, size);
          return std::intptr_t{1};
        });
    {
      std::lock_guard<std::mutex> guard(b->lock);
      b->thread_id = GetCurrentThreadId();
      b->created = true;
    }
    b->ready.notify_all();
    MSG msg;
    // GetMessageA returns 0 for WM_QUIT and -1 on an error; both end the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // Windows lets only the creating thread destroy a window, so this happens here and not in the
    // destructor.
    platform::destroy_copy_data_window(window);
  });
  std::unique_lock<std::mutex> guard(b->lock);
  // The predicate handles a notification sent before the wait starts, as well as spurious wakeups.
  b->ready.wait(guard, [b] { return b->created; });
}

CopyDataWindow::~CopyDataWindow() {
  PostThreadMessageA(backend_->thread_id, WM_QUIT, 0, 0);
  // The thread uses this and the backend, so it must end before the members are destroyed.
  backend_->thread.join();
}

}  // namespace zentest
