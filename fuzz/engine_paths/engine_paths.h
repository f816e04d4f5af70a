// Runs one generated script on the engine's reference walk and on its
// decoded form and compares everything a host sees: the result, the error
// code, message and position, the debugprint lines, the break callback's
// calls (stepping), the watches it asks for, and the variable-changed
// callback's calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace enginepaths {

struct Comparison {
  bool compiled = false;
  bool same = true;
  std::string script;
  std::string walk, decoded;  // what each run showed, when they differ
};

// The first byte chooses the debugging set-up (stepping answers, watches,
// the variable-changed callback); the rest generates the script.
Comparison compare_paths(const std::uint8_t* data, std::size_t size);

}  // namespace enginepaths
