// Script values: one TValue holds whatever a script computes, stores or
// exchanges with the host.
#pragma once
#include <cstdint>
#include <string_view>

#include "interp/text.h"
#include "platform/variant.h"

namespace zenprs::interp {

enum class ValueKind : std::uint8_t {
  Empty = 0,       // a slot never written, an automation read with no result
  Integer = 1,     // number (whole, kept as a double)
  Real = 2,        // number
  Char = 3,        // text (its first byte)
  String = 4,      // text
  Object = 5,      // number: a cast-member handle from the host
  OleObject = 6,   // variant: an automation object
  WideString = 7,  // variant: a wide string
  NoValue = 255,   // set before a debugger evaluation; still there = nothing evaluated
};

// Booleans are Integers.
constexpr double kTrue = -1;
constexpr double kFalse = 0;

// Only the field that belongs to `kind` is meaningful; the others keep
// whatever they held, and a copy copies all of them.
struct TValue {
  ValueKind kind = ValueKind::Empty;
  double number = 0;
  Text text;
  platform::Variant variant;
  VARIANT* ref = nullptr;  // the host's VARIANT of a by-reference parameter

  bool is_numeric_kind() const noexcept {
    return kind == ValueKind::Empty || kind == ValueKind::Integer || kind == ValueKind::Real;
  }
};

TValue integer_value(double n);
TValue real_value(double n);
TValue string_value(std::string_view s);

// 8-bit text <-> wide text without a code page: each byte widens to the unit
// of the same number, each unit narrows to its low byte.
Text narrow(const OLECHAR* units, std::uint32_t count);
Text narrow_bstr(BSTR s);
// A new BSTR (null when it cannot be allocated, which reads as "").
BSTR widen_to_bstr(std::string_view s) noexcept;

// Toward zero into a 64-bit integer. NaN, infinities and values outside the
// 64-bit range raise the run-time error of an invalid float operation.
std::int64_t truncate_to_int64(double x);

// Toward zero, then the low 32 bits (the two's complement wrap a 32-bit
// handle or colour kept as a double needs). Total: NaN and infinities give 0.
std::int32_t truncate_to_int32(double x) noexcept;

}  // namespace zenprs::interp
