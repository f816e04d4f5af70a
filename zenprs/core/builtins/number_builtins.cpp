// Number functions, kind conversions, `assigned` and `random`.
#include <cmath>

#include "builtins/builtins.h"
#include "interp/run_time_error.h"

namespace zenprs::builtins {
namespace {

constexpr const char* kInvalidOperation = "Invalid floating point operation";
constexpr const char* kOverflow = "Floating point overflow";
constexpr const char* kZeroDivide = "Floating point division by zero";

// The platform's floating-point faults, as the run sees them: a NaN result
// is an invalid operation; an infinite one from finite arguments is an
// overflow, or a division by zero at a pole (the logarithm of 0, 0 to a
// negative power). Infinite arguments (left by an earlier unchecked
// overflow) may give infinite results.
double checked(double result, double arg, bool pole = false) {
  // NaN is tested first, whatever the argument was, so the square root of -1 and the sine of an
  // infinity both end the run here.
  if (std::isnan(result)) interp::raise_other_error(kInvalidOperation);
  // For example, exp(1000) is infinite from a finite argument and raises the overflow, while ln(0)
  // arrives with pole set and raises the division by zero.
  if (std::isinf(result) && std::isfinite(arg)) interp::raise_other_error(pole ? kZeroDivide : kOverflow);
  return result;
}

double arg(Args a, std::size_t i) { return a[i].number; }

void pi(BuiltinContext&, Args, TValue& r) { set_real(r, 3.141592653589793); }

// Makes a routine of the table's form out of a plain function of one double. The function is a
// template argument, so each instance has its own address to put in a row and needs no data at run
// time.
template <double (*F)(double)>
void unary(BuiltinContext&, Args a, TValue& r) {
  const double x = arg(a, 0);
  set_real(r, checked(F(x), x));
}

// These wrappers give unary one unambiguous double(double) each; std::sin and its relatives are
// overloaded, and the standard does not promise that their addresses can be taken.
double sin_(double x) { return std::sin(x); }
double cos_(double x) { return std::cos(x); }
double tan_(double x) { return std::tan(x); }
double atan_(double x) { return std::atan(x); }
double asin_(double x) { return std::asin(x); }
double acos_(double x) { return std::acos(x); }
double exp_(double x) { return std::exp(x); }
double sqrt_(double x) { return std::sqrt(x); }
// The fraction keeps the sign: -2.75 gives -0.75. An infinity minus itself is NaN, which checked
// then raises as an invalid operation.
double frac_(double x) { return x - std::trunc(x); }

void ln(BuiltinContext&, Args a, TValue& r) {
  const double x = arg(a, 0);
  // Only zero is a pole. A negative argument gives NaN and ends as an invalid operation instead.
  set_real(r, checked(std::log(x), x, x == 0));
}

// The script's log is the base 10 logarithm, so log(1000) is 3; the natural one is ln.
void log10_(BuiltinContext&, Args a, TValue& r) {
  const double x = arg(a, 0);
  set_real(r, checked(std::log10(x), x, x == 0));
}

void power(BuiltinContext&, Args a, TValue& r) {
  const double base = arg(a, 0), exponent = arg(a, 1);
  // Anything to the power 0 is 1, NaN included.
  if (exponent == 0) {
    set_real(r, 1);
    return;
  }
  const double result = std::pow(base, exponent);
  // checked takes a single argument to judge finiteness by, so both are folded into one number: 0
  // when both are finite, infinity when either is not. Then 10 to the power 400 is an overflow, 0
  // to the power -1 a division by zero, and an infinite base may give an infinite result.
  const double finite_args = std::isfinite(base) && std::isfinite(exponent) ? 0 : HUGE_VAL;
  set_real(r, checked(result, finite_args, base == 0));
}

void abs_(BuiltinContext&, Args a, TValue& r) {
  r.kind = a[0].kind;  // Integer stays Integer
  r.number = std::fabs(arg(a, 0));
}

// Rounds first and cuts to 32 bits after: 2.5 gives 2, 3.5 gives 4, and 4294967297 wraps to 1.
void round_(BuiltinContext&, Args a, TValue& r) {
  // The current rounding mode is to nearest, halves to even.
  set_integer(r, low32_arg(std::nearbyint(arg(a, 0))));
}

// Drops the fraction toward zero, so -2.7 gives -2, and wraps to 32 bits just as round does.
void trunc_(BuiltinContext&, Args a, TValue& r) { set_integer(r, low32_arg(arg(a, 0))); }

void random(BuiltinContext& c, Args a, TValue& r) {
  // A negative Range mirrors the positive one: from Range + 1 up to 0.
  const std::int64_t range = whole_arg(arg(a, 0));
  // below divides by its bound and must not be given 0. Range 0 is answered here without a draw,
  // so the generator's state does not move.
  if (range == 0) {
    set_integer(r, 0);
    return;
  }
  // whole_arg has clamped the range to 2^53 either way, so the negation cannot overflow and the
  // drawn number fits a double exactly. Range 6 gives 0 to 5, and -6 gives -5 to 0.
  const std::uint64_t bound = static_cast<std::uint64_t>(range < 0 ? -range : range);
  const double drawn = static_cast<double>(c.random.below(bound));
  set_integer(r, range < 0 ? -drawn : drawn);
}

template <ValueKind K>
void as_kind(BuiltinContext&, Args a, TValue& r) {
  // No conversion: the same record under another kind.
  r = a[0];
  // Set after the copy, which brings the argument's own kind along. The number and text stay as
  // they were, so asstring on an Integer does not write out its digits.
  r.kind = K;
}

// An Object is judged by its number and an OleObject by its variant; a value of another kind
// answers 0 without an error.
void assigned(BuiltinContext&, Args a, TValue& r) {
  const TValue& v = a[0];
  bool set = false;
  if (v.kind == ValueKind::Object)
    set = v.number != 0;
  else if (v.kind == ValueKind::OleObject)
    set = !v.variant.empty();
  set_integer(r, set ? 1 : 0);
}

using namespace rows;

constexpr Routine kRows[] = {
    common(100, "pi", "() : Real", "", R)
        .runs(&pi),
    common(114, "round", "(Value : Real) : Integer", "ir", I)
        .runs(&round_),
    common(115, "trunc", "(Value : Real) : Integer", "ir", I)
        .runs(&trunc_),
    common(137, "sin", "(Value : Real/Integer) : Real", "ir", R)
        .runs(&unary<sin_>),
    common(138, "cos", "(Value : Real/Integer) : Real", "ir", R)
        .runs(&unary<cos_>),
    common(139, "tan", "(Value : Real/Integer) : Real", "ir", R)
        .runs(&unary<tan_>),
    common(140, "arctan", "(Value : Real/Integer) : Real", "ir", R)
        .runs(&unary<atan_>),
    common(141, "frac", "(Value : Real) : Real", "r", R)
        .runs(&unary<frac_>),
    common(142, "abs", "(Value : Real/Integer) : Real", "ir", R)
        .runs(&abs_),
    common(143, "ln", "(Value : Real/Integer) : Real", "ir", R)
        .runs(&ln),
    common(144, "log", "(Value : Real/Integer) : Real", "ir", R)
        .runs(&log10_),
    common(145, "sqrt", "(Value : Real/Integer) : Real", "ir", R)
        .runs(&unary<sqrt_>),
    common(146, "power", "(Base : Real/Integer; Exponent : Real/Integer) : Real", "ir,ir", R)
        .runs(&power),
    own(149, "asstring", "(expression) : String", "*", S, "AsString-function")
        .runs(&as_kind<ValueKind::String>),
    own(156, "asreal", "(expression) : Real", "*", R, "AsReal-function")
        .runs(&as_kind<ValueKind::Real>),
    own(157, "asinteger", "(expression) : Integer", "*", I, "AsInteger-function")
        .runs(&as_kind<ValueKind::Integer>),
    common(159, "arcsin", "(Value : Real/Integer) : Real", "ir", R)
        .runs(&unary<asin_>),
    common(160, "arccos", "(Value : Real/Integer) : Real", "ir", R)
        .runs(&unary<acos_>),
    own(171, "random", "(Range : Integer) : Integer", "i", I, "Random-function")
        .runs(&random),
    own(187, "asobject", "(expression) : Object", "*", O, "AsObject-function")
        .runs(&as_kind<ValueKind::Object>),
    common(188, "assigned", "(Obj : Object/OLEObject) : Integer", "ol", I)
        .runs(&assigned),
    common(205, "exp", "(X : Real/Integer) : Real", "ir", R)
        .runs(&unary<exp_>),
};

}  // namespace

RoutineList number_routines() { return list_of(kRows); }

}  // namespace zenprs::builtins
