/*
 * Carries a call from the engine to the function behind its table row, and holds the argument
 * conversions, result setters and random generator the families share. call_routine checks the row
 * and the argument count before the function runs, which is why the functions index their
 * arguments without checking again.
 */
#include "builtins/builtins.h"

#include <chrono>
#include <cmath>
#include <new>

#include "interp/run_time_error.h"

namespace zenprs::builtins {
namespace {

constexpr double kClamp = 9007199254740992.0;  // 2^53

}  // namespace

ScriptRandom::ScriptRandom() { seed_from_clock(); }

void ScriptRandom::seed_from_clock() noexcept {
  using namespace std::chrono;
  auto wall = system_clock::now().time_since_epoch().count();
  auto steady = steady_clock::now().time_since_epoch().count();
  // The shift keeps the steady clock's fast-changing low bits from cancelling against the wall
  // clock's in the XOR.
  state_ = static_cast<std::uint64_t>(wall) ^ (static_cast<std::uint64_t>(steady) << 17);
}

std::uint64_t ScriptRandom::next() noexcept {
  // splitmix64: every seed, zero included, gives a full-period sequence.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t ScriptRandom::below(std::uint64_t bound) noexcept {
  // Draws above the last whole multiple of bound are redrawn, so every
  // result is equally likely.
  const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % bound);
  std::uint64_t x;
  // With bound 6 the limit is 2^64 - 4, a multiple of 6, so only the top four values are redrawn.
  do x = next();
  while (x >= limit);
  return x % bound;
}

void call_routine(const Routine& row, BuiltinContext& context, const TValue* args,
                  std::size_t count, TValue& result) {
  if (!row.impl.with_context) interp::raise_run_error(interp::kErrNoFunction);
  if (count != row.arg_count() || (count > 0 && !args))
    interp::raise_run_error(interp::kErrInvalidParameter);
  try {
    row.impl.with_context(context, Args{args, count}, result);
  } catch (const std::bad_alloc&) {
    interp::raise_other_error("Out of memory");
  }
}

std::int64_t whole_arg(double x) {
  if (std::isnan(x)) interp::raise_other_error("Invalid floating point operation");
  double t = std::trunc(x);
  // Infinities land on the clamp as well, so the cast below stays in range.
  if (t > kClamp) t = kClamp;
  if (t < -kClamp) t = -kClamp;
  return static_cast<std::int64_t>(t);
}

std::int32_t low32_arg(double x) {
  // Going through unsigned makes the cut wrap: 4294967295 comes back as -1.
  const std::uint64_t bits = static_cast<std::uint64_t>(interp::truncate_to_int64(x));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xffffffffu));
}

void set_integer(TValue& result, double n) noexcept {
  result.kind = ValueKind::Integer;
  result.number = n;
}

void set_real(TValue& result, double n) noexcept {
  result.kind = ValueKind::Real;
  result.number = n;
}

void set_string(TValue& result, std::string_view s) {
  // The text goes in before the kind, so if the assignment throws, the record keeps its old kind.
  result.text.assign(s);
  result.kind = ValueKind::String;
}

}  // namespace zenprs::builtins
