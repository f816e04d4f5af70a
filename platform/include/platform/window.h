// Top-level windows as the libraries see them: found by class and title,
// and sent WM_COPYDATA. On posix the "windows" are entries of an
// in-process table (see posix_windows.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

using WindowHandle = std::uintptr_t;  // 0 means "no window"

// A top-level window whose class and title both match (case-insensitively,
// as Windows compares them); 0 when there is none.
WindowHandle find_top_level_window(const char* class_name, const char* title);

// Sends WM_COPYDATA and waits until the receiver has handled it.
// Returns the receiver's answer, 0 when the window is gone.
std::intptr_t send_copy_data(WindowHandle to, std::uintptr_t wparam, std::uint32_t id,
                             const void* data, std::uint32_t size);

// The receiving side of WM_COPYDATA: wParam (by custom the sending window;
// the debug output channel sends 0), the record's identifier and its bytes.
// The answer goes back to the sender.
using CopyDataHandler = std::function<std::intptr_t(std::uintptr_t wparam, std::uint32_t id,
                                                    const void* data, std::uint32_t size)>;

// A top-level window of that class and title that hands every WM_COPYDATA to
// `handler`; 0 when it cannot be made. On win32 it is a real, hidden window
// owned by the calling thread, which must pump messages; closing it
// (WM_CLOSE) destroys it and ends that thread's message loop. On posix it is
// an entry of the in-process table.
WindowHandle create_copy_data_window(const std::string& class_name, const std::string& title,
                                     CopyDataHandler handler);
// Call on the thread that made the window.
void destroy_copy_data_window(WindowHandle window);

}  // namespace platform
