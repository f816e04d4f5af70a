// Calling built-in routines the way the engine will: by number, with
// evaluated argument values, through the dispatch table.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/builtins.h"
#include "interp/run_time_error.h"
#include "interp/value.h"

namespace builtintest {

using zenprs::builtins::BuiltinContext;
using zenprs::interp::E_RunTimeError;
using zenprs::interp::TValue;
using zenprs::interp::ValueKind;

inline TValue integer(double n) { return zenprs::interp::integer_value(n); }
inline TValue real(double n) { return zenprs::interp::real_value(n); }
inline TValue text(std::string_view s) { return zenprs::interp::string_value(s); }
inline TValue of_kind(ValueKind kind, double n) {
  TValue v;
  v.kind = kind;
  v.number = n;
  return v;
}

inline const zenprs::builtins::RoutineRow& row_of(std::int32_t number) {
  const auto* row = number >= 999 ? zenprs::builtins::find_statement(number)
                                  : zenprs::builtins::find_function(number);
  if (!row) throw std::logic_error("no routine " + std::to_string(number));
  return *row;
}

inline TValue call(BuiltinContext& context, std::int32_t number, std::vector<TValue> args) {
  TValue result;
  zenprs::builtins::call_routine(row_of(number), context, args.data(), args.size(), result);
  return result;
}

inline TValue call(std::int32_t number, std::vector<TValue> args) {
  BuiltinContext context;
  return call(context, number, std::move(args));
}

// The failure a call ends the run with; code -1 when it succeeds.
struct Failure {
  std::int32_t code = -1;
  std::string message;
};

inline Failure failure_of(BuiltinContext& context, std::int32_t number, std::vector<TValue> args) {
  try {
    call(context, number, std::move(args));
  } catch (const E_RunTimeError& e) {
    return {e.code(), e.what()};
  }
  return {};
}

inline Failure failure_of(std::int32_t number, std::vector<TValue> args) {
  BuiltinContext context;
  return failure_of(context, number, std::move(args));
}

}  // namespace builtintest
