// The operators of script expressions as functions over values. The
// compiler has checked the operand types; these trust the kinds they meet.
// Every binary operator leaves its result in `left` and keeps the left
// operand's kind unless stated otherwise. Arithmetic failures raise
// E_RunTimeError with code 0.
#pragma once
#include <cstdint>

#include "interp/value.h"

namespace zenprs::interp {

// Additive operators (the code list's Plus, Minus and KwOr tokens).
enum class AddOp : std::uint8_t { Plus, Minus, Or };

// MulOp codes.
enum MulOpCode : std::int32_t {
  kMulTimes = 1,   // *
  kMulDivide = 2,  // /  (the result becomes Real)
  kMulMod = 3,     // mod
  kMulAnd = 4,     // and
  kMulDiv = 5,     // div
};

// RelOp codes.
enum RelOpCode : std::int32_t {
  kRelLess = 1,
  kRelGreater = 2,
  kRelEqual = 3,
  kRelNotEqual = 4,
  kRelLessEqual = 5,
  kRelGreaterEqual = 6,
};

// +: numbers add when the left kind is Empty, Integer or Real; any other
// left kind concatenates the two texts.
inline void add_values(TValue& left, const TValue& right) {
  if (left.is_numeric_kind())
    left.number += right.number;
  else
    left.text.append(right.text.view());
}
inline void subtract_values(TValue& left, const TValue& right) { left.number -= right.number; }
// or, and: both numbers truncated to 64-bit integers, bitwise.
void or_values(TValue& left, const TValue& right);
void and_values(TValue& left, const TValue& right);
inline void multiply_values(TValue& left, const TValue& right) { left.number *= right.number; }
// /: floats; the kind becomes Real. A zero divisor raises.
void divide_values(TValue& left, const TValue& right);
// div, mod: on the truncated 64-bit integers; the quotient is truncated
// toward zero, the remainder takes the left operand's sign. A zero divisor
// raises "Division by zero".
void div_values(TValue& left, const TValue& right);
void mod_values(TValue& left, const TValue& right);

inline void apply_add_op(AddOp op, TValue& left, const TValue& right) {
  switch (op) {
    case AddOp::Plus: add_values(left, right); break;
    case AddOp::Minus: subtract_values(left, right); break;
    case AddOp::Or: or_values(left, right); break;
  }
}
// An unknown code leaves `left` as it is.
void apply_mul_op(std::int32_t code, TValue& left, const TValue& right);
// The same with the right operand's number alone (all a MulOp reads of it).
void apply_mul_op(std::int32_t code, TValue& left, double right);

// Relational operators: numbers (as floats) when a's kind is Empty,
// Integer, Real or Object, else the texts in ordinal byte order. An unknown
// code is false.
bool compare_values(std::int32_t code, const TValue& a, const TValue& b);

// The order of a case label against the selector: numbers for a numeric
// or Object selector (NaN matches nothing), 8-bit ordinal text otherwise.
// -1, 0, 1, or 2 for "unordered".
int case_order(const TValue& selector, const TValue& label);

// A condition without a relational operator: any non-zero number is true.
inline bool is_true(const TValue& v) noexcept { return v.number != 0; }

// A parenthesised condition in condition mode: Real -1 (true) or 0.
void set_condition_value(TValue& v, bool truth) noexcept;

// Unary minus: the number negated, the kind kept.
inline void negate_value(TValue& v) noexcept { v.number = -v.number; }

// not: Integer and Real become 1 when 0, else 0; other kinds are unchanged.
void not_value(TValue& v) noexcept;

// A number literal: Integer when it has no fractional part, else Real.
// (Every double of magnitude 2^52 or more is whole; below that the
// conversion to a 64-bit integer is exact and cheap.)
inline ValueKind number_literal_kind(double literal) noexcept {
  bool whole = (literal < 4503599627370496.0 && literal > -4503599627370496.0)
                   ? static_cast<double>(static_cast<std::int64_t>(literal)) == literal
                   : literal == literal;  // NaN is not whole; infinities are
  return whole ? ValueKind::Integer : ValueKind::Real;
}
inline void set_number_literal(TValue& v, double literal) noexcept {
  v.kind = number_literal_kind(literal);
  v.number = literal;
}

}  // namespace zenprs::interp
