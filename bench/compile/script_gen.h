// A random but realistic script, written out twice from the same statement
// tree: in the book script language (CR LF line breaks, as scripts are
// stored) and as the equivalent Lua program. Both have the same variables,
// statements, nesting and built-in calls, so the two compilers parse the
// same program shape.
#pragma once
#include <cstdint>
#include <string>

namespace compilebench {

struct Scripts {
  std::string zen;  // declarations, then one begin ... end. body
  std::string lua;  // the same as one Lua function with locals
  int statements = 0;
};

// Statements are added until the book script reaches `target_bytes`.
Scripts generate(std::uint32_t seed, std::size_t target_bytes);

}  // namespace compilebench
