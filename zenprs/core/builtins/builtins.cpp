#include "builtins/builtins.h"

#include <chrono>
#include <cmath>
#include <new>

#include "interp/run_time_error.h"

namespace zenprs::builtins {
namespace {

constexpr std::int32_t kFirstFunction = 100, kLastFunction = 238;
constexpr std::int32_t kFirstStatement = 999, kLastStatement = 1039;
constexpr double kClamp = 9007199254740992.0;  // 2^53

struct Tables {
  const RoutineRow* functions[kLastFunction - kFirstFunction + 1] = {};
  const RoutineRow* statements[kLastStatement - kFirstStatement + 1] = {};

  Tables() {
    // Families of the later routine groups add their lists here.
    for (RoutineList list : {text_routines(), number_routines(), date_routines(), system_routines()})
      for (std::size_t i = 0; i < list.count; ++i) add(list.rows[i]);
  }
  void add(const RoutineRow& row) {
    if (row.number >= kFirstFunction && row.number <= kLastFunction)
      functions[row.number - kFirstFunction] = &row;
    else if (row.number >= kFirstStatement && row.number <= kLastStatement)
      statements[row.number - kFirstStatement] = &row;
  }
};

const Tables& tables() {
  static const Tables instance;
  return instance;
}

}  // namespace

ScriptRandom::ScriptRandom() { seed_from_clock(); }

void ScriptRandom::seed_from_clock() noexcept {
  using namespace std::chrono;
  auto wall = system_clock::now().time_since_epoch().count();
  auto steady = steady_clock::now().time_since_epoch().count();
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
  do x = next();
  while (x >= limit);
  return x % bound;
}

const RoutineRow* find_function(std::int32_t number) {
  if (number < kFirstFunction || number > kLastFunction) return nullptr;
  return tables().functions[number - kFirstFunction];
}

const RoutineRow* find_statement(std::int32_t number) {
  if (number < kFirstStatement || number > kLastStatement) return nullptr;
  return tables().statements[number - kFirstStatement];
}

const RoutineRow& require_function(std::int32_t number) {
  const RoutineRow* row = find_function(number);
  if (!row) interp::raise_run_error(interp::kErrNoFunction);
  return *row;
}

void call_routine(const RoutineRow& row, BuiltinContext& context, const TValue* args,
                  std::size_t count, TValue& result) {
  if (count != row.arg_count || (count > 0 && !args))
    interp::raise_run_error(interp::kErrInvalidParameter);
  try {
    row.run(context, Args{args, count}, result);
  } catch (const std::bad_alloc&) {
    interp::raise_other_error("Out of memory");
  }
}

std::int64_t whole_arg(double x) {
  if (std::isnan(x)) interp::raise_other_error("Invalid floating point operation");
  double t = std::trunc(x);
  if (t > kClamp) t = kClamp;
  if (t < -kClamp) t = -kClamp;
  return static_cast<std::int64_t>(t);
}

std::int32_t low32_arg(double x) {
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
  result.text.assign(s);
  result.kind = ValueKind::String;
}

}  // namespace zenprs::builtins
