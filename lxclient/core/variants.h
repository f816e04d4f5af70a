// Variants a cast hands out or writes: integers, booleans, wide strings
// and 8-bit texts by address (variant type 0x100, not owned).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/variant.h"

namespace lxclient {

inline constexpr VARTYPE kAnsiStringVariant = 0x100;

VARIANT integer_variant(std::int32_t n);
VARIANT boolean_variant(bool b);
// The text stays the caller's; the variant must not be cleared.
VARIANT ansi_variant(const char* text);
// A new wide string of text (null: empty) in *out; false when out of memory.
bool wide_variant(const char* text, VARIANT& out);

using WideText = std::basic_string<OLECHAR>;
// The characters of a wide string (null: empty).
WideText bstr_text(BSTR text);
// An 8-bit text as wide text.
WideText wide_text(std::string_view ansi);
// A new wide string holding text in *out; false when out of memory.
bool wide_variant(const WideText& text, VARIANT& out);
// Any variant as wide text (empty when it converts to none).
WideText variant_text(const VARIANT& value);
// Replaces *error (when given) with text as a wide string.
void set_error(VARIANT* error, std::string_view text);

}  // namespace lxclient
