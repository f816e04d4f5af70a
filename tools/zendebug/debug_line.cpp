/*
 * Measures the text first, without reading beyond the given size, then appends it byte by byte
 * after the time and sender, so a null data pointer gives just that prefix.
 */
#include "debug_line.h"

#include <cstdio>
#include <cstring>

namespace zendebug {

std::string format_line(const Received& r) {
  const char* bytes = static_cast<const char*>(r.data);
  std::size_t length = 0;
  if (bytes) {
    const void* zero = std::memchr(bytes, 0, r.size);
    length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes) : r.size;
  }
  std::string line = r.time + " [" + r.sender + "] ";
  for (std::size_t i = 0; i < length; ++i) {
    // Where plain char is signed, bytes from 0x80 up would be negative and pass the c < 0x20 test
    // below.
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    switch (c) {
      case '\r': line += "\\r"; break;
      case '\n': line += "\\n"; break;
      case '\t': line += "\\t"; break;
      case '\\': line += "\\\\"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          line += hex;
        } else {
          line += static_cast<char>(c);
        }
    }
  }
  return line;
}

}  // namespace zendebug
