#include <windows.h>

#include <condition_variable>
#include <thread>

#include "copydata_window.h"

namespace zentest {

struct CopyDataWindow::Backend {
  std::thread thread;
  HWND hwnd = nullptr;
  DWORD thread_id = 0;
  std::mutex lock;
  std::condition_variable ready;
  bool created = false;
};

namespace {

LRESULT CALLBACK receiver_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_COPYDATA) {
    auto* owner = reinterpret_cast<CopyDataWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (owner && cds) {
      owner->record(wparam, static_cast<std::uint32_t>(cds->dwData), cds->lpData,
                    static_cast<std::uint32_t>(cds->cbData));
    }
    return 1;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace

CopyDataWindow::CopyDataWindow(const std::string& class_name, const std::string& title)
    : backend_(new Backend) {
  Backend* b = backend_.get();
  b->thread = std::thread([this, b, class_name, title] {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = receiver_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = class_name.c_str();
    RegisterClassA(&wc);  // fails harmlessly when another instance registered it
    HWND hwnd = CreateWindowExA(0, class_name.c_str(), title.c_str(), WS_OVERLAPPED, 0, 0, 10, 10,
                                nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    {
      std::lock_guard<std::mutex> guard(b->lock);
      b->hwnd = hwnd;
      b->thread_id = GetCurrentThreadId();
      b->created = true;
    }
    b->ready.notify_all();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    DestroyWindow(hwnd);
  });
  std::unique_lock<std::mutex> guard(b->lock);
  b->ready.wait(guard, [b] { return b->created; });
}

CopyDataWindow::~CopyDataWindow() {
  PostThreadMessageA(backend_->thread_id, WM_QUIT, 0, 0);
  backend_->thread.join();
}

}  // namespace zentest
