/*
 * Converts between the system's ANSI code page and UTF-16, calling the system twice each way: once
 * to measure, once to fill.
 */
#include "platform/ansi_text.h"

#include <windows.h>

namespace platform {

BSTR ansi_to_bstr(std::string_view text) {
  // The conversion call rejects a zero length, so empty text gets its own allocated BSTR.
  if (text.empty()) return SysAllocStringLen(nullptr, 0);
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // The count excludes the terminator, which SysAllocStringLen adds.
  BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(n > 0 ? n : 0));
  if (out && n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out, n);
  return out;
}

std::string wide_to_ansi(const OLECHAR* text, std::size_t length) {
  if (!text || length == 0) return std::string();
  const int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), &out[0], n, nullptr, nullptr);
  return out;
}

}  // namespace platform
