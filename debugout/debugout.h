// One-way diagnostic text channel to a debugger window, when one runs.
// Nothing is sent (and nothing fails) when no such window exists.
#pragma once
#include <cstdint>
#include <string_view>

namespace debugout {

// Targets: 0 tries the "TfrmMess" window, then "TfrmDebug"; 1 tries only
// "TfrmDebug"; any other value sends nothing.
constexpr std::uint8_t kScriptTarget = 0;  // zenprs
constexpr std::uint8_t kKernelTarget = 1;  // zenkrn, LxServerDLL

void send_debug_text(std::string_view text, std::uint8_t target);

}  // namespace debugout
