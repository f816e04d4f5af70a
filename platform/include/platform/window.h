// Top-level windows as the libraries see them: found by class and title,
// and sent WM_COPYDATA. On posix the "windows" are entries of an
// in-process table (see posix_windows.h).
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

using WindowHandle = std::uintptr_t;  // 0 means "no window"

// A top-level window whose class and title both match (case-insensitively,
// as Windows compares them); 0 when there is none.
WindowHandle find_top_level_window(const char* class_name, const char* title);

// Sends WM_COPYDATA and waits until the receiver has handled it.
// Returns the receiver's answer, 0 when the window is gone.
std::intptr_t send_copy_data(WindowHandle to, std::uintptr_t wparam, std::uint32_t id,
                             const void* data, std::uint32_t size);

}  // namespace platform
