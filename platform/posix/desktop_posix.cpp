// No desktop on posix: the routines refuse before they get here, so these
// only answer "nothing". The class name of a window of the in-process
// table (posix_windows.h) is known.
#include "platform/desktop.h"

namespace platform {

bool desktop_available() { return false; }

WindowHandle parent_window(WindowHandle) { return 0; }
WindowHandle foreground_window() { return 0; }
std::int32_t window_long(WindowHandle, std::int32_t) { return 0; }
void set_window_long(WindowHandle, std::int32_t, std::int32_t) {}
void bring_window_to_top(WindowHandle) {}
void set_active_window(WindowHandle) {}
void set_foreground_window(WindowHandle) {}
bool window_rect(WindowHandle, ScreenRect&) { return false; }
bool client_origin(WindowHandle, std::int32_t&, std::int32_t&) { return false; }
void move_window(WindowHandle, const ScreenRect&) {}
std::int32_t window_show_state(WindowHandle) { return -1; }
bool window_visible(WindowHandle) { return false; }
void show_window(WindowHandle, std::int32_t) {}
void set_topmost(WindowHandle, bool, bool) {}
void set_keyboard_focus(WindowHandle) {}
std::intptr_t send_window_message(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }
bool post_window_message(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) { return false; }
bool message_pending(WindowHandle, std::uint32_t, std::uint32_t) { return false; }
std::int16_t key_state(std::int32_t) { return 0; }
bool pointer_position(std::int32_t&, std::int32_t&) { return false; }
void set_pointer_position(std::int32_t, std::int32_t) {}
std::int32_t start_program(const std::string&, std::int32_t) { return 0; }
std::int32_t shell_execute(WindowHandle, const char*, const char*, const char*, const char*, std::int32_t) {
  return 0;
}
// Nothing plays through a system sound call here.
void stop_system_sound() {}

}  // namespace platform
