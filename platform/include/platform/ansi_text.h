// 8-bit texts in the system ANSI code page and wide strings, converted the
// way the system does (on win32 the ANSI code page; on posix each byte
// widens to the unit of the same number and each unit narrows to its low
// byte, as the script library does).
#pragma once

#include <string>
#include <string_view>

#include "platform/variant.h"

namespace platform {

// A new BSTR holding text; null when out of memory.
BSTR ansi_to_bstr(std::string_view text);
// The text of length units of a wide string (null allowed) in 8-bit form.
std::string wide_to_ansi(const OLECHAR* text, std::size_t length);
inline std::string bstr_to_ansi(BSTR text) { return wide_to_ansi(text, sys_string_len(text)); }

}  // namespace platform
