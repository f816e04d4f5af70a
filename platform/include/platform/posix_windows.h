// The posix backend's table of "top-level windows", so the logic that finds
// and messages windows runs natively. Only the posix build has it.
#pragma once
#ifndef _WIN32
#include <cstdint>
#include <functional>
#include <string>

#include "platform/window.h"

namespace platform::posix {

using CopyDataReceiver = std::function<std::intptr_t(
    std::uintptr_t wparam, std::uint32_t id, const void* data, std::uint32_t size)>;

WindowHandle register_window(std::string class_name, std::string title, CopyDataReceiver receiver);
void unregister_window(WindowHandle window);

}  // namespace platform::posix
#endif
