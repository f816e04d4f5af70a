// One received debug text as one line of the viewer's output.
#pragma once
#include <cstdint>
#include <string>

namespace zendebug {

struct Received {
  std::string time;    // "YYYY-MM-DD HH:MM:SS.mmm", local time
  std::string sender;  // "1234 player.exe", or "?" when the sender is unknown
  const void* data;    // the copy-data bytes as they came
  std::uint32_t size;
};

// The text ends at the first zero byte or at `size`; line breaks, other
// control bytes and backslashes are written as escapes (\r \n \t \\ \xHH), so
// every text stays one line whatever it holds. Bytes 0x80 and up pass as they
// are (8-bit ANSI text). No line break at the end.
std::string format_line(const Received& r);

}  // namespace zendebug
