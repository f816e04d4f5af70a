// Pictures of what the screen shows of a window, for the README and docs/
// (Windows only). scripts/bmp2png turns them into PNG files.
#pragma once
#include <string>

namespace zentest {

// Writes the screen's pixels under the window `window` (an HWND) to path as
// a 24-bit bottom-up BMP. false when the file cannot be written.
bool write_window_bmp(void* window, const std::string& path);

// The folder named by the environment variable, or "" when it is unset:
// screenshots are taken only when a run asks for them.
std::string screenshot_folder(const char* variable);

}  // namespace zentest
