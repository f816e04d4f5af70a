// Reading the input files of the command-line tools, with a message that
// names the file and says what to do when it cannot be read.
#pragma once
#include <cstddef>
#include <string>

namespace zenhost {

// Inputs above this size are refused: a script's positions must stay
// 32-bit numbers even when every line break gains a CR.
constexpr std::size_t kMaxInputBytes = 256u << 20;

// The whole file; false with "PATH: what is wrong; what to do". `what`
// names the kind of file ("script", "movie file") in the message.
bool read_input(const std::string& path, const char* what, std::string& bytes, std::string& error);

}  // namespace zenhost
