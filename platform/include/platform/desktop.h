// Other programs' windows, window messages, the keyboard, the pointer and
// starting programs, as the script routines use them. Windows are
// Integer handles to scripts: a window handle's value fits in 32 bits on
// both Windows architectures.
//
// Only Windows has a desktop: on posix desktop_available() is false and
// every call here answers 0 or does nothing (callers refuse before).
#pragma once
#include <cstdint>
#include <string>

#include "platform/window.h"

namespace platform {

bool desktop_available();

struct ScreenRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Windows.
std::string window_class_name(WindowHandle window);  // at most 127 characters
WindowHandle parent_window(WindowHandle window);
WindowHandle foreground_window();
std::int32_t window_long(WindowHandle window, std::int32_t index);
void set_window_long(WindowHandle window, std::int32_t index, std::int32_t value);
void bring_window_to_top(WindowHandle window);
void set_active_window(WindowHandle window);
void set_foreground_window(WindowHandle window);
// False when the window is gone.
bool window_rect(WindowHandle window, ScreenRect& rect);
bool client_origin(WindowHandle window, std::int32_t& x, std::int32_t& y);
void move_window(WindowHandle window, const ScreenRect& rect);
// The show command (SW_ value) of the window's placement; -1 when gone.
std::int32_t window_show_state(WindowHandle window);
bool window_visible(WindowHandle window);
void show_window(WindowHandle window, std::int32_t show_command);
// Into the topmost band (activating it or not) or out of it; neither
// moves nor sizes the window.
void set_topmost(WindowHandle window, bool topmost, bool activate);
void set_keyboard_focus(WindowHandle window);

// Messages.
std::intptr_t send_window_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                  std::intptr_t lparam);
bool post_window_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                         std::intptr_t lparam);
// A message in [first, last] waiting for the window, left in the queue.
bool message_pending(WindowHandle window, std::uint32_t first, std::uint32_t last);

// Keyboard and pointer.
std::int16_t key_state(std::int32_t virtual_key);
bool pointer_position(std::int32_t& x, std::int32_t& y);
void set_pointer_position(std::int32_t x, std::int32_t y);

// Programs: the system's results as they come (WinExec above 31 on
// success, ShellExecute above 32). Null texts are passed as null.
std::int32_t start_program(const std::string& command_line, std::int32_t show_command);
std::int32_t shell_execute(WindowHandle owner, const char* operation, const char* file,
                           const char* parameters, const char* directory, std::int32_t show_command);
// Stops a sound the system's sound-playing call is playing.
void stop_system_sound();

}  // namespace platform
