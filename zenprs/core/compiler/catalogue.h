// The compiler's reading of the routine table (routines/routine_table.h):
// the name tables and the argument rules of a row. The call parsers
// (calls.cpp) read a routine's row; only the rows marked with a special
// parser get rules of their own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "avl/avl.h"
#include "routines/routine_table.h"

namespace zenprs {

// Fills the (empty) name tables: name -> number.
void build_function_table(TAVL& functions);
void build_statement_table(TAVL& statements);

// One parameter of a routine, decoded from its `args` text.
struct ArgRule {
  std::uint8_t types = 0;  // bit t set: type code t accepted
  bool any = false;        // every type, "no fixed type" included
  bool variable = false;   // must be a variable

  bool accepts(std::uint8_t type) const { return any || (type < 8 && (types >> type) & 1u); }
};

// Decodes a routine's `args`; false on a malformed text (a fault in the
// table, caught by the tests).
bool decode_args(std::string_view args, std::vector<ArgRule>& out);

}  // namespace zenprs
