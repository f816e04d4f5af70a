/*
 * Converts between bytes and UTF-16 units one for one, as Latin-1 does: byte 0xE9 becomes unit
 * 0x00E9.
 */
#include "platform/ansi_text.h"

#include <vector>

namespace platform {

BSTR ansi_to_bstr(std::string_view text) {
  std::vector<OLECHAR> wide(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<unsigned char>(text[i]);
  return sys_alloc_string_len(wide.data(), static_cast<std::uint32_t>(wide.size()));
}

std::string wide_to_ansi(const OLECHAR* text, std::size_t length) {
  std::string out(text ? length : 0, '\0');
  // A unit above 0xFF loses its high byte: 0x20AC becomes 0xAC.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(text[i] & 0xff);
  return out;
}

}  // namespace platform
