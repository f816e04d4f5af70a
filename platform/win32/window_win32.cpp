/*
 * Finds a top-level window by class and title and passes it a data block. SendMessageA returns
 * only after the receiver has handled the message, so the stack-held COPYDATASTRUCT stays valid
 * throughout.
 */
#include <windows.h>

#include "platform/window.h"

namespace platform {

WindowHandle find_top_level_window(const char* class_name, const char* title) {
  return reinterpret_cast<WindowHandle>(FindWindowA(class_name, title));
}

std::intptr_t send_copy_data(WindowHandle to, std::uintptr_t wparam, std::uint32_t id,
                             const void* data, std::uint32_t size) {
  COPYDATASTRUCT cds;
  cds.dwData = id;
  cds.cbData = size;
  cds.lpData = const_cast<void*>(data);
  return SendMessageA(reinterpret_cast<HWND>(to), WM_COPYDATA, static_cast<WPARAM>(wparam),
                      reinterpret_cast<LPARAM>(&cds));
}

}  // namespace platform
