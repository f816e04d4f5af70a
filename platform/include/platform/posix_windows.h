// The posix backend's table of "top-level windows", so the logic that finds
// and messages windows runs natively. Only the posix build has it.
#pragma once
#ifndef _WIN32
#include <cstdint>
#include <functional>
#include <string>

#include "platform/window.h"

namespace platform::posix {

using CopyDataReceiver = CopyDataHandler;

WindowHandle register_window(std::string class_name, std::string title, CopyDataReceiver receiver);
void unregister_window(WindowHandle window);

}  // namespace platform::posix
#endif
