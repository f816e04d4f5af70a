// Reading the input files of the command-line tools, with a message that
// names the file and says what to do when it cannot be read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zenhost {

// Inputs above this size are refused: a script's positions must stay
// 32-bit numbers even when every line break gains a CR.
constexpr std::size_t kMaxInputBytes = 256u << 20;

// The whole file; false with "PATH: what is wrong; what to do". `what`
// names the kind of file ("script", "movie file") in the message.
bool read_input(const std::string& path, const char* what, std::string& bytes, std::string& error);

// The line a tool prints for a failed compile: "PATH:POSITION: MESSAGE
// [NUMBER]", POSITION the 0-based index the compile returns.
std::string compile_error_line(const std::string& path, std::int32_t position, const std::string& message,
                               std::int32_t number);

}  // namespace zenhost
