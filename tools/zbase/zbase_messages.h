// What a failed zbase command means, on standard error: the file it is
// about and what to do. Standard output keeps the kernel's result code.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>

struct ZbaseFailure {
  std::int32_t code = 0;
  std::string base;    // the base the command works on
  std::string item;    // the item name, if any
  std::string source;  // the file to add or the base to copy from, if any
};

void explain_failure(const ZbaseFailure& f, std::ostream& err);
