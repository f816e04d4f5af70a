// Variants a cast hands out or writes: integers, booleans, wide strings
// and 8-bit texts by address (variant type 0x100, not owned).
#pragma once
#include <cstdint>

#include "platform/variant.h"

namespace lxclient {

inline constexpr VARTYPE kAnsiStringVariant = 0x100;

VARIANT integer_variant(std::int32_t n);
VARIANT boolean_variant(bool b);
// The text stays the caller's; the variant must not be cleared.
VARIANT ansi_variant(const char* text);
// A new wide string of text (null: empty) in *out; false when out of memory.
bool wide_variant(const char* text, VARIANT& out);

}  // namespace lxclient
