// Number functions, kind conversions, `assigned` and `random`.
#include <cmath>
#include <limits>
#include <set>

#include "builtins_test_helpers.h"

using namespace builtintest;
using namespace zenprs::builtins;

namespace {

// Written out to full double precision, so that fractions of it are good enough for the 1e-12
// tolerance used below.
const double kPiValue = 3.141592653589793;
const double kInf = std::numeric_limits<double>::infinity();

// The expected number is a double even for Integer results, because a TValue keeps its number as a
// double in both kinds. The kind therefore has to be checked separately.
struct NumberCase {
  const char* what;
  std::int32_t routine;
  std::vector<TValue> args;
  ValueKind kind;
  double expected;
};

struct FailureCase {
  const char* what;
  std::int32_t routine;
  std::vector<TValue> args;
  const char* message;
};

}  // namespace

// Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Integer results keep the low 32
// bits as a signed number, so 4294967301 becomes 5 and 2147483648 becomes -2147483648. An infinite
// argument may give an infinite result, unlike a finite argument whose result overflows.
TEST(BuiltinNumbers, Results) {
  const NumberCase cases[] = {
      {"pi", kPi, {}, ValueKind::Real, kPiValue},
      {"sin 0", kSin, {integer(0)}, ValueKind::Real, 0},
      {"sin pi/2", kSin, {real(kPiValue / 2)}, ValueKind::Real, 1},
      {"cos 0", kCos, {integer(0)}, ValueKind::Real, 1},
      {"tan 0", kTan, {integer(0)}, ValueKind::Real, 0},
      {"arctan 1", kArcTan, {integer(1)}, ValueKind::Real, kPiValue / 4},
      {"arcsin 1", kArcSin, {integer(1)}, ValueKind::Real, kPiValue / 2},
      {"arccos 1", kArcCos, {integer(1)}, ValueKind::Real, 0},
      {"exp 0", kExp, {integer(0)}, ValueKind::Real, 1},
      {"exp 1", kExp, {integer(1)}, ValueKind::Real, std::exp(1.0)},
      {"exp of a large negative", kExp, {integer(-1000)}, ValueKind::Real, 0},
      {"ln e", kLn, {real(std::exp(1.0))}, ValueKind::Real, 1},
      {"log 1000", kLog, {integer(1000)}, ValueKind::Real, 3},
      {"sqrt 16", kSqrt, {integer(16)}, ValueKind::Real, 4},
      {"sqrt -0", kSqrt, {real(-0.0)}, ValueKind::Real, 0},
      {"power 2 10", kPower, {integer(2), integer(10)}, ValueKind::Real, 1024},
      {"power of a negative base, whole exponent", kPower, {integer(-2), integer(3)}, ValueKind::Real, -8},
      {"power 0 0", kPower, {integer(0), integer(0)}, ValueKind::Real, 1},
      {"power 9 0.5", kPower, {integer(9), real(0.5)}, ValueKind::Real, 3},
      {"power 2 -1", kPower, {integer(2), integer(-1)}, ValueKind::Real, 0.5},
      {"frac", kFrac, {real(2.75)}, ValueKind::Real, 0.75},
      {"frac keeps the sign", kFrac, {real(-2.75)}, ValueKind::Real, -0.75},
      {"abs keeps Integer", kAbs, {integer(-3)}, ValueKind::Integer, 3},
      {"abs keeps Real", kAbs, {real(-2.5)}, ValueKind::Real, 2.5},
      {"round half to even down", kRound, {real(2.5)}, ValueKind::Integer, 2},
      {"round negative half", kRound, {real(-2.5)}, ValueKind::Integer, -2},
      {"round half to even up", kRound, {real(3.5)}, ValueKind::Integer, 4},
      {"round below half", kRound, {real(2.4999)}, ValueKind::Integer, 2},
      {"round -0.5", kRound, {real(-0.5)}, ValueKind::Integer, 0},
      {"round low 32 bits", kRound, {real(4294967296.0 + 5)}, ValueKind::Integer, 5},
      {"trunc toward zero", kTrunc, {real(-2.7)}, ValueKind::Integer, -2},
      {"trunc positive", kTrunc, {real(2.7)}, ValueKind::Integer, 2},
      {"trunc wraps to 32 bits", kTrunc, {real(2147483648.0)}, ValueKind::Integer, -2147483648.0},
      {"exp of infinity stays infinite", kExp, {real(kInf)}, ValueKind::Real, kInf},
      {"sqrt of infinity", kSqrt, {real(kInf)}, ValueKind::Real, kInf},
      {"power to an infinite exponent", kPower, {integer(2), real(kInf)}, ValueKind::Real, kInf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TValue r = call(c.routine, c.args);
    EXPECT_EQ(r.kind, c.kind);
    // Infinity needs an exact comparison: the difference of two infinities is NaN, which fails any
    // tolerance test.
    if (std::isinf(c.expected))
      EXPECT_EQ(r.number, c.expected);
    else
      EXPECT_NEAR(r.number, c.expected, 1e-12);
  }
}

// The kind of failure depends on the argument: ln and log report a division by zero at 0 but an
// invalid operation below it. NaN is refused in these rows instead of being passed on. 1e19 and
// 1e20 lie beyond a signed 64-bit integer, about 9.22e18, and fail in trunc and round, while the
// smaller values in the results table wrap to 32 bits.
TEST(BuiltinNumbers, DomainErrorsEndTheRunWithCode0) {
  const double nan = std::nan("");
  const char* invalid = "Invalid floating point operation";
  const char* zero = "Floating point division by zero";
  const char* overflow = "Floating point overflow";
  const FailureCase cases[] = {
      {"ln 0", kLn, {integer(0)}, zero},
      {"ln -1", kLn, {integer(-1)}, invalid},
      {"log 0", kLog, {integer(0)}, zero},
      {"log -1", kLog, {real(-1)}, invalid},
      {"sqrt -1", kSqrt, {integer(-1)}, invalid},
      {"arcsin 2", kArcSin, {integer(2)}, invalid},
      {"arccos -1.5", kArcCos, {real(-1.5)}, invalid},
      {"exp 1000", kExp, {integer(1000)}, overflow},
      {"power 10 400", kPower, {integer(10), integer(400)}, overflow},
      {"power 0 -1", kPower, {integer(0), integer(-1)}, zero},
      {"power of a negative base, fractional exponent", kPower, {integer(-8), real(1.0 / 3)}, invalid},
      {"frac of infinity", kFrac, {real(kInf)}, invalid},
      {"sin of infinity", kSin, {real(kInf)}, invalid},
      {"sqrt of NaN", kSqrt, {real(nan)}, invalid},
      {"round 1e20", kRound, {real(1e20)}, invalid},
      {"round NaN", kRound, {real(nan)}, invalid},
      {"trunc 1e19", kTrunc, {real(1e19)}, invalid},
      {"random NaN", kRandom, {real(nan)}, invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Failure f = failure_of(c.routine, c.args);
    // Code 0 marks a failure raised by the routine itself; the message alone tells these failures
    // apart.
    EXPECT_EQ(f.code, 0);
    EXPECT_EQ(f.message, c.message);
  }
}

// Conversions relabel a value and leave its number, text and variant as they were. An Integer can
// therefore hold 2.5, and callers can't assume that Integer means a whole number.
TEST(BuiltinNumbers, KindConversionsChangeOnlyTheKind) {
  TValue r = call(kAsInteger, {real(2.5)});
  EXPECT_EQ(r.kind, ValueKind::Integer);
  EXPECT_EQ(r.number, 2.5);

  TValue five = integer(5);
  // An Integer normally needs no text; this one gets some to show that the conversion neither
  // clears it nor replaces it with "5".
  five.text.assign("kept");
  r = call(kAsString, {five});
  EXPECT_EQ(r.kind, ValueKind::String);
  EXPECT_EQ(r.number, 5);
  EXPECT_EQ(r.text.view(), "kept");

  r = call(kAsReal, {text("x")});
  EXPECT_EQ(r.kind, ValueKind::Real);
  EXPECT_EQ(r.text.view(), "x");

  r = call(kAsObject, {integer(77)});
  EXPECT_EQ(r.kind, ValueKind::Object);
  EXPECT_EQ(r.number, 77);

  // The wide string is held as a BSTR in the variant, and it must still be there once the kind
  // says String.
  TValue wide = call(kStringToWide, {text("w")});
  r = call(kAsString, {wide});
  EXPECT_EQ(r.kind, ValueKind::String);
  EXPECT_EQ(r.variant.type(), VT_BSTR);
}

TEST(BuiltinNumbers, Assigned) {
  TValue ole;
  ole.kind = ValueKind::OleObject;
  // Copied before the variant is filled, so that ole stays empty and serves as the unassigned
  // case.
  TValue ole_set = ole;
  VARIANT v;
  platform::variant_init(&v);
  // A VT_I4 owns no memory, so v needs no clearing here. It also shows that any filled variant
  // counts as assigned in this case, not just an object pointer.
  v.vt = VT_I4;
  v.lVal = 3;
  ole_set.variant.take(v);
  // An object counts as assigned when its number isn't 0. An Integer gives 0 even though its
  // number is 5, so the answer depends on the kind first.
  const struct {
    const char* what;
    TValue arg;
    double expected;
  } cases[] = {
      {"object 0", of_kind(ValueKind::Object, 0), 0},
      {"object handle", of_kind(ValueKind::Object, 12), 1},
      {"empty automation object", ole, 0},
      {"automation object", ole_set, 1},
      {"other kinds", integer(5), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TValue r = call(kAssigned, {c.arg});
    EXPECT_EQ(r.kind, ValueKind::Integer);
    EXPECT_EQ(r.number, c.expected);
  }
}

// A positive range n gives 0 to n - 1 after its fraction is dropped, so 2.9 acts as 2 and gives 0
// or 1. A negative range mirrors this: -5 gives -4 to 0. A range of 0 gives 0.
TEST(BuiltinNumbers, RandomStaysInItsRangeAndCoversIt) {
  BuiltinContext context;
  // The fixed seed makes the coverage check below repeatable. The cases share this context, so
  // each one continues the sequence where the last stopped.
  context.random.seed(12345);
  const struct {
    double range;
    int low, high;
  } cases[] = {{10, 0, 9}, {1, 0, 0}, {2.9, 0, 1}, {-5, -4, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    std::set<int> seen;
    for (int i = 0; i < 500; ++i) {
      TValue r = call(context, kRandom, {real(c.range)});
      ASSERT_EQ(r.kind, ValueKind::Integer);
      // Needed because an Integer can carry a fraction, which the cast to int below would hide.
      ASSERT_EQ(r.number, std::trunc(r.number));
      ASSERT_GE(r.number, c.low);
      ASSERT_LE(r.number, c.high);
      seen.insert(static_cast<int>(r.number));
    }
    // The draws are already known to lie within the limits, so a set of this size means every
    // value came up. For -5 that is 0 - (-4) + 1 = 5 values.
    EXPECT_EQ(static_cast<int>(seen.size()), c.high - c.low + 1);
  }
  TValue big = call(context, kRandom, {real(1e300)});
  // A huge range must still give a result below 2^53, up to which a double can hold every whole
  // number exactly.
  EXPECT_GE(big.number, 0);
  EXPECT_LT(big.number, 9007199254740992.0);
}

// The calls alternate between two contexts, so equal pairs also show that each context has its own
// generator. With a shared one, b would receive the number after a's.
TEST(BuiltinNumbers, RandomRepeatsForTheSameSeed) {
  BuiltinContext a, b;
  a.random.seed(99);
  b.random.seed(99);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(call(a, kRandom, {integer(1000000)}).number, call(b, kRandom, {integer(1000000)}).number);
}
