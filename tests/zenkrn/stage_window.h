// The host's window for a display under test: a plain visible window at the
// screen's top-left corner.
#pragma once

#include <windows.h>

namespace zenkrn_test {

inline LRESULT CALLBACK stage_window_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

// style: WS_POPUP for a window whose outer size is the stage's,
// WS_OVERLAPPEDWINDOW for one with a frame.
inline HWND make_stage_window(DWORD style, int width, int height) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = stage_window_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZenStageTest";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowA("ZenStageTest", "stage", style | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                       GetModuleHandleA(nullptr), nullptr);
}

// Runs the window messages waiting in this thread's queue (a presented frame
// reaches the screen once they have run).
inline void pump_messages() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

}  // namespace zenkrn_test
