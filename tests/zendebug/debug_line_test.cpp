/*
 * Runs a table of raw byte strings through zendebug::format_line and compares each result with a
 * fixed time and sender prefix followed by the expected escaped text.
 */
#include <gtest/gtest.h>

#include <string>

#include "debug_line.h"

namespace {

struct Case {
  const char* name;
  // The explicit lengths in the table keep embedded zeros: "one\0two" with length 8 holds both
  // words and the final zero.
  std::string bytes;  // as they arrive, terminator included where the sender put one
  const char* text;   // what the line shows after the time and the sender
};

const Case kCases[] = {
    {"plain", std::string("hello", 6), "hello"},
    {"only the terminator", std::string(1, '\0'), ""},
    {"nothing at all", std::string(), ""},
    {"no terminator", "cut", "cut"},
    {"stops at the first zero", std::string("one\0two", 8), "one"},
    {"line breaks stay on one line", std::string("a\r\nb\n", 6), "a\\r\\nb\\n"},
    {"tab, backslash and control bytes", std::string("x\t\\\x01\x7F", 6), "x\\t\\\\\\x01\\x7F"},
    {"8-bit text passes", std::string("K\xF8" "benhavn", 10), "K\xF8" "benhavn"},
};

TEST(ZenDebugLine, TextIsOneEscapedLine) {
  for (const Case& c : kCases) {
    // An empty case goes in as a null pointer with size 0, so format_line must cope with having no
    // buffer.
    const zendebug::Received r{"2026-01-02 03:04:05.006", "42 player.exe", c.bytes.empty() ? nullptr : c.bytes.data(),
                               static_cast<std::uint32_t>(c.bytes.size())};
    EXPECT_EQ(zendebug::format_line(r), std::string("2026-01-02 03:04:05.006 [42 player.exe] ") + c.text) << c.name;
  }
}

}  // namespace
