/*
 * Works out script operators on pairs of values, leaving the result in the left one. The bitwise
 * and whole-number operators pass both numbers through truncate_to_int64 and write back through
 * set_integer_result, so a fraction is dropped before the operation. Operand checks come before
 * the first write, so an operator that raises leaves the left value as it was. Comparisons change
 * nothing and reduce two values to an order, which compare_values then tests against the operator
 * code.
 */
#include "interp/operators.h"

#include <cmath>
#include <limits>

#include "interp/run_time_error.h"

namespace zenprs::interp {
namespace {

constexpr const char* kInvalidFloatOperation = "Invalid floating point operation";

// Writes the number only, so a Real left operand stays Real. A double holds whole numbers exactly
// up to 2^53; a larger result is rounded, so 2^53 + 1 comes back as 2^53.
void set_integer_result(TValue& left, std::int64_t n) { left.number = static_cast<double>(n); }

}  // namespace


void or_values(TValue& left, const TValue& right) {
  std::int64_t a = truncate_to_int64(left.number);
  std::int64_t b = truncate_to_int64(right.number);
  set_integer_result(left, a | b);
}

void and_values(TValue& left, const TValue& right) {
  std::int64_t a = truncate_to_int64(left.number);
  std::int64_t b = truncate_to_int64(right.number);
  set_integer_result(left, a & b);
}


void divide_values(TValue& left, const TValue& right) {
  // Negative zero also equals 0 and is caught here. 5 / 0 raises the division message, while 0 / 0
  // and NaN / 0 raise the invalid-operation one. A NaN divisor passes the test and makes the
  // result NaN.
  if (right.number == 0) {
    if (left.number == 0 || std::isnan(left.number)) raise_other_error(kInvalidFloatOperation);
    raise_other_error("Floating point division by zero");
  }
  left.number /= right.number;
  left.kind = ValueKind::Real;
}

void div_values(TValue& left, const TValue& right) {
  std::int64_t a = truncate_to_int64(left.number);
  std::int64_t b = truncate_to_int64(right.number);
  // Both operands are already converted, so a NaN on either side raises its own error before a
  // zero divisor is noticed. For -7.9 div 2 the operands are -7 and 2, and the result is -3.
  if (b == 0) raise_other_error("Division by zero");
  // The one quotient outside the range wraps, as two's complement does.
  if (b == -1)
    set_integer_result(left, a == std::numeric_limits<std::int64_t>::min() ? a : -a);
  else
    set_integer_result(left, a / b);
}

void mod_values(TValue& left, const TValue& right) {
  std::int64_t a = truncate_to_int64(left.number);
  std::int64_t b = truncate_to_int64(right.number);
  if (b == 0) raise_other_error("Division by zero");
  // The smallest 64-bit integer % -1 is undefined in C++, and any remainder by -1 is 0, so that
  // divisor never reaches %. -7 mod 2 gives -1.
  set_integer_result(left, b == -1 ? 0 : a % b);
}


// Times and mod run straight on the double, which spares building a TValue. The mod branch repeats
// mod_values, so the two must change together.
void apply_mul_op(std::int32_t code, TValue& left, double right) {
  switch (code) {
    case kMulTimes: left.number *= right; return;
    case kMulMod: {
      std::int64_t a = truncate_to_int64(left.number);
      std::int64_t b = truncate_to_int64(right);
      if (b == 0) raise_other_error("Division by zero");
      set_integer_result(left, b == -1 ? 0 : a % b);
      return;
    }
    default: break;
  }
  // The temporary is a TValue, so the call below picks the other overload and does not recurse.
  // Its kind stays Empty, which is harmless because the operators behind it read only the number.
  TValue r;
  r.number = right;
  apply_mul_op(code, left, r);
}

void apply_mul_op(std::int32_t code, TValue& left, const TValue& right) {
  switch (code) {
    case kMulTimes: multiply_values(left, right); break;
    case kMulDivide: divide_values(left, right); break;
    case kMulMod: mod_values(left, right); break;
    case kMulAnd: and_values(left, right); break;
    case kMulDiv: div_values(left, right); break;
    default: break;
  }
}

bool compare_values(std::int32_t code, const TValue& a, const TValue& b) {
  int order;
  bool unordered = false;
  // Only a's kind picks the comparison; b's kind is not looked at. As texts "10" is below "9", as
  // numbers 10 is above 9.
  if (a.is_numeric_kind() || a.kind == ValueKind::Object) {
    double x = a.number, y = b.number;
    unordered = std::isnan(x) || std::isnan(y);
    order = x < y ? -1 : (x > y ? 1 : 0);
  } else {
    int c = a.text.compare(b.text);
    order = c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Must come before the switch: with a NaN both tests above fail and order is 0, which would read
  // as equal.
  if (unordered) return code == kRelNotEqual;
  switch (code) {
    case kRelLess: return order < 0;
    case kRelGreater: return order > 0;
    case kRelEqual: return order == 0;
    case kRelNotEqual: return order != 0;
    case kRelLessEqual: return order <= 0;
    case kRelGreaterEqual: return order >= 0;
    default: return false;
  }
}

// The sign is that of the selector relative to the label: selector 3 with label 5 gives -1.
int case_order(const TValue& selector, const TValue& label) {
  if (selector.is_numeric_kind() || selector.kind == ValueKind::Object) {
    double a = selector.number, b = label.number;
    if (std::isnan(a) || std::isnan(b)) return 2;
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  int c = selector.text.compare(label.text);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void set_condition_value(TValue& v, bool truth) noexcept {
  v.kind = ValueKind::Real;
  v.number = truth ? kTrue : kFalse;
}

// True comes out as 1 here, not as kTrue: 0 becomes 1, and both -1 and 5 become 0. is_true accepts
// either form, but a comparison with -1 does not.
void not_value(TValue& v) noexcept {
  if (v.kind == ValueKind::Integer || v.kind == ValueKind::Real) v.number = v.number != 0 ? 0 : 1;
}


}  // namespace zenprs::interp
