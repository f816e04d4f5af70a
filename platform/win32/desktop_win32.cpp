/*
 * Maps the portable desktop interface onto single User32, Shell and multimedia calls. Handles pass
 * through the two casts below, and failures come back as false, -1, 0 or an empty string,
 * depending on the function. Many setters drop the system's result, so a caller that needs to know
 * must query the state afterwards.
 */
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include "platform/desktop.h"

namespace platform {
namespace {

HWND hwnd(WindowHandle w) { return reinterpret_cast<HWND>(w); }
WindowHandle handle(HWND h) { return reinterpret_cast<WindowHandle>(h); }

}  // namespace

bool desktop_available() { return true; }

std::string window_class_name(WindowHandle window) {
  // Room for 127 characters and the terminator; longer names are cut.
  char name[128];
  const int n = GetClassNameA(hwnd(window), name, sizeof name);
  return std::string(name, n > 0 ? static_cast<std::size_t>(n) : 0);
}

WindowHandle parent_window(WindowHandle window) { return handle(GetParent(hwnd(window))); }
WindowHandle foreground_window() { return handle(GetForegroundWindow()); }

// GetWindowLongA keeps the 32-bit value at nIndex on both architectures.
std::int32_t window_long(WindowHandle window, std::int32_t index) {
  return static_cast<std::int32_t>(GetWindowLongA(hwnd(window), index));
}

void set_window_long(WindowHandle window, std::int32_t index, std::int32_t value) {
  SetWindowLongA(hwnd(window), index, value);
}

void bring_window_to_top(WindowHandle window) { BringWindowToTop(hwnd(window)); }
// Affects only windows attached to the calling thread's message queue.
void set_active_window(WindowHandle window) { SetActiveWindow(hwnd(window)); }
// Windows may refuse this when another program holds the foreground.
void set_foreground_window(WindowHandle window) { SetForegroundWindow(hwnd(window)); }

bool window_rect(WindowHandle window, ScreenRect& rect) {
  RECT r;
  // On failure rect keeps its old contents.
  if (!GetWindowRect(hwnd(window), &r)) return false;
  rect = {r.left, r.top, r.right, r.bottom};
  return true;
}

bool client_origin(WindowHandle window, std::int32_t& x, std::int32_t& y) {
  // The client area's own origin, which ClientToScreen turns into screen coordinates in place.
  POINT p{0, 0};
  if (!ClientToScreen(hwnd(window), &p)) return false;
  x = p.x;
  y = p.y;
  return true;
}

void move_window(WindowHandle window, const ScreenRect& r) {
  // MoveWindow wants a size, not edges: left 100 and right 740 give a width of 640. TRUE repaints
  // at once.
  MoveWindow(hwnd(window), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

std::int32_t window_show_state(WindowHandle window) {
  WINDOWPLACEMENT p{};
  // GetWindowPlacement requires the structure's size to be set before the call.
  p.length = sizeof p;
  if (!GetWindowPlacement(hwnd(window), &p)) return -1;
  return static_cast<std::int32_t>(p.showCmd);
}

bool window_visible(WindowHandle window) { return IsWindowVisible(hwnd(window)) != FALSE; }

void show_window(WindowHandle window, std::int32_t show_command) { ShowWindow(hwnd(window), show_command); }

void set_topmost(WindowHandle window, bool topmost, bool activate) {
  // NOMOVE and NOSIZE make the four zeros below ignored, so only the stacking order changes and,
  // if asked, the activation.
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE | (activate ? 0u : SWP_NOACTIVATE);
  SetWindowPos(hwnd(window), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, flags);
}

void set_keyboard_focus(WindowHandle window) { SetFocus(hwnd(window)); }

std::intptr_t send_window_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
  // Waits until the window's procedure has answered; post_window_message only queues the message
  // and returns.
  return SendMessageA(hwnd(window), message, wparam, lparam);
}

bool post_window_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                         std::intptr_t lparam) {
  return PostMessageA(hwnd(window), message, wparam, lparam) != FALSE;
}

bool message_pending(WindowHandle window, std::uint32_t first, std::uint32_t last) {
  MSG m;
  // PM_NOREMOVE leaves the message queued for the normal loop. A null window checks the calling
  // thread's messages, and a range of 0 to 0 means no filter.
  return PeekMessageA(&m, hwnd(window), first, last, PM_NOREMOVE) != FALSE;
}

// Reflects the input messages this thread has taken from its queue, not the hardware at this
// instant. A negative value means the key is down; the lowest bit is the toggle state.
std::int16_t key_state(std::int32_t virtual_key) { return GetKeyState(virtual_key); }

bool pointer_position(std::int32_t& x, std::int32_t& y) {
  POINT p{0, 0};
  if (!GetCursorPos(&p)) return false;
  x = p.x;
  y = p.y;
  return true;
}

void set_pointer_position(std::int32_t x, std::int32_t y) { SetCursorPos(x, y); }

std::int32_t start_program(const std::string& command_line, std::int32_t show_command) {
  // Values above 31 mean success; lower ones are error codes.
  return static_cast<std::int32_t>(WinExec(command_line.c_str(), static_cast<UINT>(show_command)));
}

std::int32_t shell_execute(WindowHandle owner, const char* operation, const char* file,
                           const char* parameters, const char* directory, std::int32_t show_command) {
  HINSTANCE r = ShellExecuteA(hwnd(owner), operation, file, parameters, directory, show_command);
  // Not a real instance handle: above 32 means success, otherwise it is an error code, so
  // narrowing is harmless.
  return static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(r));
}

// A null sound name stops the waveform sound that is playing.
void stop_system_sound() { PlaySoundA(nullptr, nullptr, 0); }

}  // namespace platform
