// Named constants: the built-in set loaded at start and those a host adds.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "avl/avl.h"
#include "compiler/variables.h"

namespace zenprs {

struct BuiltinConstant {
  const char* name;
  std::int32_t value;
};

// The 134 built-in Integer constants, in the order they are inserted.
const BuiltinConstant* builtin_constants(std::size_t* count);

// Fills the (empty) constant table with the built-in constants.
void build_constant_table(TAVL& constants);

// Adds a constant under the lower-cased name; an existing entry of that
// name is kept (the table then holds both).
void add_integer_constant(TAVL& constants, std::string_view name, std::int32_t value);
void add_real_constant(TAVL& constants, std::string_view name, double value);
void add_string_constant(TAVL& constants, std::string_view name, std::string_view value);

// The entry for a name (case-insensitive), or null.
const valuetype* find_constant(const TAVL& constants, std::string_view name);

// OLE variant type codes a constant may be added from: 2, 3, 11, 17
// Integer; 4, 5 Real; 8 (OLE string) and 256 (the library's own string)
// String. Any other type is refused.
bool constant_type_of_variant(std::uint16_t vartype, std::uint8_t* type);

// A constant as a host passes it (already read out of its variant): the
// variant type picks which of the values is used.
struct ConstantValue {
  std::uint16_t vartype = 0;
  std::int32_t int_value = 0;   // 2, 3, 11, 17 (converted to 32 bits by the caller)
  double real_value = 0.0;      // 4, 5
  std::string text;             // 8, 256 (8-bit text)
};

// Adds the constant; false (nothing added) for a variant type that has no
// compile-time type.
bool add_constant(TAVL& constants, std::string_view name, const ConstantValue& value);

}  // namespace zenprs
