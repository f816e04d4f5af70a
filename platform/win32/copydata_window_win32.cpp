/*
 * Creates windows that receive WM_COPYDATA and pass it to a C++ handler. Creation registers the
 * class if needed, then sends the handler through CreateWindowExA to the shared window procedure,
 * which stores it in the window's user data. Messages arrive on the creating thread, which must
 * pump them.
 */
#include <windows.h>

#include <memory>

#include "platform/window.h"

namespace platform {
namespace {

// Each window carries its handler; the window procedure is shared by every
// class this file registers.
LRESULT CALLBACK copy_data_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Null for messages that come before WM_NCCREATE and after WM_NCDESTROY.
  auto* handler = reinterpret_cast<CopyDataHandler*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE: {
      // From here on the window owns the handler and frees it when destroyed.
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
      // Points at the unique_ptr local to create_copy_data_window. Releasing it here means that if
      // creation fails before this message, that unique_ptr still frees the handler, and it is
      // never freed twice.
      auto* owner = static_cast<std::unique_ptr<CopyDataHandler>*>(create->lpCreateParams);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner->release()));
      break;
    }
    case WM_COPYDATA: {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (!handler || !cds) return 0;
      // The payload belongs to the sender and is valid only during this call, so a handler must
      // copy what it keeps.
      return (*handler)(wparam, static_cast<std::uint32_t>(cds->dwData), cds->lpData,
                        static_cast<std::uint32_t>(cds->cbData));
    }
    case WM_DESTROY:
      // Destroying the window also ends the message loop of its thread.
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      delete handler;
      break;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace

WindowHandle create_copy_data_window(const std::string& class_name, const std::string& title,
                                     CopyDataHandler handler) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc = {};
  if (!GetClassInfoA(instance, class_name.c_str(), &wc)) {
    wc.lpfnWndProc = copy_data_proc;
    wc.hInstance = instance;
    wc.lpszClassName = class_name.c_str();
    // Another thread may have registered the name since the check above; that is not treated as an
    // error.
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 0;
  } else if (wc.lpfnWndProc != copy_data_proc) {
    return 0;  // the name belongs to another window class of this program
  }
  auto owned = std::make_unique<CopyDataHandler>(std::move(handler));
  HWND hwnd = CreateWindowExA(0, class_name.c_str(), title.c_str(), WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                              nullptr, instance, &owned);
  return reinterpret_cast<WindowHandle>(hwnd);
}

void destroy_copy_data_window(WindowHandle window) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  // DestroyWindow works only on the thread that created the window.
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
}

}  // namespace platform
