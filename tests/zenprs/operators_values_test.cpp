// Expression operators over values: results, kinds, truncation and the
// arithmetic failures that must end a run instead of crashing it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "interp/operators.h"
#include "interp/run_time_error.h"
#include "interp/value.h"

using namespace zenprs::interp;

namespace {

// Checks the expression operators directly on TValue operands, without compiling or running a
// script. Small helpers build the operands, and apply() sends a table row's operator to the
// additive or multiplicative entry point. The binary operators write their result into the left
// operand, so the tables are run on a copy of it. The expected results keep the left operand's
// kind, except that 7 / 2 on Integers gives a Real.
TValue num(ValueKind k, double n) {
  TValue v;
  v.kind = k;
  v.number = n;
  return v;
}
TValue in(double n) { return num(ValueKind::Integer, n); }
TValue re(double n) { return num(ValueKind::Real, n); }
// The kind is set after string_value has built the text, so the same bytes can be labelled Char as
// well as String.
TValue str(const char* s, ValueKind k = ValueKind::String) {
  TValue v = string_value(s);
  v.kind = k;
  return v;
}

// One numbering over both operator families, so that a table row can name an additive or a
// multiplicative operator in a single field.
enum Op { kAdd, kSub, kOr, kMul, kDivide, kMod, kAnd, kDiv };

void apply(Op op, TValue& l, const TValue& r) {
  switch (op) {
    case kAdd: apply_add_op(AddOp::Plus, l, r); break;
    case kSub: apply_add_op(AddOp::Minus, l, r); break;
    case kOr: apply_add_op(AddOp::Or, l, r); break;
    case kMul: apply_mul_op(kMulTimes, l, r); break;
    case kDivide: apply_mul_op(kMulDivide, l, r); break;
    case kMod: apply_mul_op(kMulMod, l, r); break;
    case kAnd: apply_mul_op(kMulAnd, l, r); break;
    case kDiv: apply_mul_op(kMulDiv, l, r); break;
  }
}

// One row of the results table. Numbers are compared exactly, without a tolerance, so expected
// values must be ones a double can hold, such as 3.5.
struct Binary {
  const char* what;
  Op op;
  TValue left, right;
  ValueKind kind;
  double number;
  const char* text;  // checked instead of number when set
};

}  // namespace

TEST(Operators, BinaryResultsAndKinds) {
  const double big = 9007199254740993.0;  // 2^53 + 1 rounds to 2^53
  // div rounds towards zero, so -7 div 2 is -3 and not -4, and mod takes the sign of the left
  // operand. Operands are truncated before dividing: 7.9 div 2.9 becomes 7 div 2 = 3, where
  // dividing first would give 2. The quotient of the minimum by -1 is 2^63, one more than a signed
  // 64-bit integer holds, so it wraps back to the minimum. In binary -8 ends in 000, so or with 3
  // sets the low two bits and gives -5.
  const Binary cases[] = {
      {"7 div 2", kDiv, in(7), in(2), ValueKind::Integer, 3, nullptr},
      {"-7 div 2", kDiv, in(-7), in(2), ValueKind::Integer, -3, nullptr},
      {"7 div -2", kDiv, in(7), in(-2), ValueKind::Integer, -3, nullptr},
      {"-7 mod 2", kMod, in(-7), in(2), ValueKind::Integer, -1, nullptr},
      {"7 mod -2", kMod, in(7), in(-2), ValueKind::Integer, 1, nullptr},
      {"div truncates operands", kDiv, re(7.9), re(2.9), ValueKind::Real, 3, nullptr},
      {"min div -1 wraps", kDiv, in(-9223372036854775808.0), in(-1), ValueKind::Integer,
       -9223372036854775808.0, nullptr},
      {"min mod -1", kMod, in(-9223372036854775808.0), in(-1), ValueKind::Integer, 0, nullptr},
      {"div on 64 bits", kDiv, in(big), in(1), ValueKind::Integer, 9007199254740992.0, nullptr},
      {"7 / 2 is Real", kDivide, in(7), in(2), ValueKind::Real, 3.5, nullptr},
      {"ab + c", kAdd, str("ab"), str("c"), ValueKind::String, 0, "abc"},
      {"char + string keeps Char", kAdd, str("a", ValueKind::Char), str("bc"), ValueKind::Char, 0,
       "abc"},
      {"1 + 2.5 keeps Integer", kAdd, in(1), re(2.5), ValueKind::Integer, 3.5, nullptr},
      {"empty + 3", kAdd, num(ValueKind::Empty, 0), in(3), ValueKind::Empty, 3, nullptr},
      {"5 - 7.5", kSub, in(5), re(7.5), ValueKind::Integer, -2.5, nullptr},
      {"3 * 2.5", kMul, in(3), re(2.5), ValueKind::Integer, 7.5, nullptr},
      {"5 or 2", kOr, in(5), in(2), ValueKind::Integer, 7, nullptr},
      {"6 and 3", kAnd, in(6), in(3), ValueKind::Integer, 2, nullptr},
      {"true and 1", kAnd, in(-1), in(1), ValueKind::Integer, 1, nullptr},
      {"true or false", kOr, in(-1), in(0), ValueKind::Integer, -1, nullptr},
      {"and truncates", kAnd, re(7.9), in(3), ValueKind::Real, 3, nullptr},
      {"or with a negative", kOr, in(-8), in(3), ValueKind::Integer, -5, nullptr},
  };
  for (const Binary& c : cases) {
    // The row is const and the operator overwrites its left operand, so the work is done on a
    // copy.
    TValue l = c.left;
    apply(c.op, l, c.right);
    EXPECT_EQ(l.kind, c.kind) << c.what;
    if (c.text) {
      EXPECT_EQ(l.text.view(), c.text) << c.what;
    } else {
      EXPECT_EQ(l.number, c.number) << c.what;
    }
  }
}

TEST(Operators, ConcatenationDoesNotTouchSharedText) {
  TValue stored = str("ab");
  TValue scratch = stored;  // as a load from a slot would
  add_values(scratch, str("c"));
  EXPECT_EQ(scratch.text.view(), "abc");
  EXPECT_EQ(stored.text.view(), "ab");
  // Both operands are the same object here. The right text must still be read as "abc" while the
  // left one is being extended, or the result would not be "abcabc".
  add_values(scratch, scratch);
  EXPECT_EQ(scratch.text.view(), "abcabc");
}

// The zero check for div and mod comes after truncation, so 0.5 and -0.9 both count as 0. The
// range check is that of a signed 64-bit integer: 2^63 is the first positive value refused, while
// -2^63 is accepted in the results table above. With / a zero divisor gives one message for 1 / 0
// and another for 0 / 0.
TEST(Operators, ArithmeticFailuresRaiseRunTimeErrors) {
  struct Failure {
    const char* what;
    Op op;
    TValue left, right;
    const char* message;
  } cases[] = {
      {"1 div 0", kDiv, in(1), in(0), "Division by zero"},
      {"1 mod 0", kMod, in(1), in(0), "Division by zero"},
      {"divisor truncates to 0", kDiv, in(1), re(0.5), "Division by zero"},
      {"mod by -0.9", kMod, in(1), re(-0.9), "Division by zero"},
      {"1 / 0", kDivide, in(1), in(0), "Floating point division by zero"},
      {"0 / 0", kDivide, in(0), in(0), "Invalid floating point operation"},
      {"too large for and", kAnd, re(1e19), in(1), "Invalid floating point operation"},
      {"too large for or", kOr, in(1), re(-1e300), "Invalid floating point operation"},
      {"too large for div", kDiv, re(9223372036854775808.0), in(1), "Invalid floating point operation"},
      {"infinite mod", kMod, re(INFINITY), in(3), "Invalid floating point operation"},
      {"nan div", kDiv, in(3), re(std::nan("")), "Invalid floating point operation"},
  };
  for (const Failure& c : cases) {
    TValue l = c.left;
    try {
      apply(c.op, l, c.right);
      ADD_FAILURE() << c.what << " did not fail";
    } catch (const E_RunTimeError& e) {
      // These failures carry code 0 and are told apart by message alone, unlike numbered errors
      // such as 1011.
      EXPECT_EQ(e.code(), 0) << c.what;
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
  }
}

// An operator code that matches none of the known ones is no error: the left operand passes
// through unchanged.
TEST(Operators, UnknownMulOpLeavesTheLeftValue) {
  TValue l = in(4);
  apply_mul_op(9, l, in(2));
  EXPECT_EQ(l.number, 4);
}

// Text compares byte by byte as unsigned values: 0xE9 is 233 and sorts after "z" at 122, where a
// signed char would make it -23 and sort it before. A text never equals a number, a NaN is unequal
// even to itself, and an unknown relation code gives false.
TEST(Operators, Comparisons) {
  struct Cmp {
    const char* what;
    std::int32_t code;
    TValue a, b;
    bool result;
  } cases[] = {
      {"abc < abd", kRelLess, str("abc"), str("abd"), true},
      {"ab < abc", kRelLess, str("ab"), str("abc"), true},
      {"abc > ab", kRelGreater, str("abc"), str("ab"), true},
      {"bytes are unsigned", kRelGreater, str("\xE9"), str("z"), true},
      {"3 = 3.0", kRelEqual, in(3), re(3.0), true},
      {"3 <> 3.0", kRelNotEqual, in(3), re(3.0), false},
      {"2 <= 2", kRelLessEqual, in(2), in(2), true},
      {"2 >= 3", kRelGreaterEqual, in(2), in(3), false},
      {"numbers by value", kRelLess, in(9), in(10), true},
      {"Empty compares numbers", kRelEqual, num(ValueKind::Empty, 0), in(0), true},
      {"Objects by handle", kRelEqual, num(ValueKind::Object, 17), num(ValueKind::Object, 17), true},
      {"Char by text", kRelEqual, str("x", ValueKind::Char), str("x"), true},
      {"text, not number", kRelEqual, str("a"), in(5), false},
      {"nan is unordered", kRelEqual, re(std::nan("")), re(std::nan("")), false},
      {"nan differs", kRelNotEqual, re(std::nan("")), in(1), true},
      {"unknown code", 7, in(1), in(1), false},
  };
  for (const Cmp& c : cases) EXPECT_EQ(compare_values(c.code, c.a, c.b), c.result) << c.what;
}

// not gives 1 for zero and 0 for any other number, including 0.5, and keeps the kind. Object and
// Empty operands holding 0 stay 0, which shows that they are skipped and not negated.
TEST(Operators, UnaryAndTruth) {
  struct NotCase {
    TValue v;
    ValueKind kind;
    double number;
  } nots[] = {
      {in(0), ValueKind::Integer, 1},  {in(5), ValueKind::Integer, 0},
      {in(-1), ValueKind::Integer, 0}, {re(0.5), ValueKind::Real, 0},
      {num(ValueKind::Object, 0), ValueKind::Object, 0},  // other kinds untouched
      {num(ValueKind::Empty, 0), ValueKind::Empty, 0},
  };
  for (NotCase& c : nots) {
    not_value(c.v);
    EXPECT_EQ(c.v.kind, c.kind);
    EXPECT_EQ(c.v.number, c.number);
  }

  TValue n = in(4);
  negate_value(n);
  EXPECT_EQ(n.number, -4);
  EXPECT_EQ(n.kind, ValueKind::Integer);

  // (x) with x = 0.5 in condition mode: non-zero, so the value is -1.
  TValue x = re(0.5);
  // The truth of x is worked out before the call starts, so x can be both the source and the
  // target. Only the number changes; the kind stays Real.
  set_condition_value(x, is_true(x));
  EXPECT_EQ(x.kind, ValueKind::Real);
  EXPECT_EQ(x.number, -1);
  set_condition_value(x, is_true(in(0)));
  EXPECT_EQ(x.number, 0);
  // then compared: (a + 1) > 2 compares the truth value -1 with 2
  EXPECT_FALSE(compare_values(kRelGreater, x, in(2)));

  // The kind of a literal follows its value: a whole number such as 3 becomes Integer, and 3.25
  // becomes Real.
  TValue lit;
  set_number_literal(lit, 3);
  EXPECT_EQ(lit.kind, ValueKind::Integer);
  set_number_literal(lit, 3.25);
  EXPECT_EQ(lit.kind, ValueKind::Real);
}

TEST(Operators, RunTimeErrorsCarryCodeAndMessage) {
  try {
    raise_run_error(kErrInvalidParameter);
  } catch (const E_RunTimeError& e) {
    EXPECT_EQ(e.code(), 1011);
    EXPECT_STREQ(e.what(), "Invalid or missing parameter");
  }
  EXPECT_STREQ(run_error_message(1004), "No such function");
  EXPECT_STREQ(run_error_message(1001), "Invalid scorename");
  // A number without a message of its own gives the fallback text "ERROR".
  EXPECT_STREQ(run_error_message(4242), "ERROR");
}
