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

// Takes a double so that tests can give an Integer value a fraction or a large magnitude, such as
// 42.9 or 1e15.
inline TValue integer(double n) { return zenprs::interp::integer_value(n); }
inline TValue real(double n) { return zenprs::interp::real_value(n); }
inline TValue text(std::string_view s) { return zenprs::interp::string_value(s); }
// Sets only the kind and the number; text and variant keep their defaults. Useful for kinds
// without a maker above, such as Object.
inline TValue of_kind(ValueKind kind, double n) {
  TValue v;
  v.kind = kind;
  v.number = n;
  return v;
}

// Numbers of the routines these tests call.
enum RoutineNumber : std::int32_t {
  // These values are keys into the routine table, so they must match its numbers. The enum is
  // unscoped and converts to the int32 parameters below without a cast.
  kPi = 100,
  kRight = 102,
  kLeft = 103,
  kTrim = 104,
  kLTrim = 105,
  kRTrim = 106,
  kStr = 107,
  kMid = 108,
  kUCase = 109,
  kLCase = 110,
  kNum = 111,
  kOrd = 112,
  kChr = 113,
  kRound = 114,
  kTrunc = 115,
  kFillChar = 122,
  kStrLen = 124,
  kPos = 125,
  kSin = 137,
  kCos = 138,
  kTan = 139,
  kArcTan = 140,
  kFrac = 141,
  kAbs = 142,
  kLn = 143,
  kLog = 144,
  kSqrt = 145,
  kPower = 146,
  kAsString = 149,
  kAsReal = 156,
  kAsInteger = 157,
  kArcSin = 159,
  kArcCos = 160,
  kRandom = 171,
  kDialog = 173,
  kDate = 175,
  kDateToStr = 176,
  kDayNumber = 177,
  kThisYear = 179,
  kAsObject = 187,
  kAssigned = 188,
  kGetPlatform = 194,
  kStringToWide = 201,
  kExp = 205,
  kDayOfWeek = 208,
  kPosX = 209,
  kHex = 213,
  kWideToString = 214,
  kReplace = 227,
  kFind = 228,
  kTime = 237,
  kTimeToStr = 238,
  kDebugPrint = 1003,
};

// Throws a logic_error for an unknown number. failure_of does not catch that type, so a wrong
// number breaks the test instead of passing as a script failure.
inline const zenprs::Routine& row_of(std::int32_t number) {
  const zenprs::Routine* row = zenprs::routine_by_number(number);
  if (!row) throw std::logic_error("no routine " + std::to_string(number));
  return *row;
}

// The arguments are taken by value because the routine gets a pointer to them; the caller's table
// rows stay unchanged. The result starts as a default value.
inline TValue call(BuiltinContext& context, std::int32_t number, std::vector<TValue> args) {
  TValue result;
  zenprs::builtins::call_routine(row_of(number), context, args.data(), args.size(), result);
  return result;
}

// Uses a new context for each call, so nothing set on one carries over to the next.
inline TValue call(std::int32_t number, std::vector<TValue> args) {
  BuiltinContext context;
  return call(context, number, std::move(args));
}

// The failure a call ends the run with; code -1 when it succeeds.
struct Failure {
  // Failures in these tests carry code 0, so success needs a value other than 0.
  std::int32_t code = -1;
  std::string message;
};

// Turns only E_RunTimeError into a Failure; any other exception passes through to the test. The
// result of a call that succeeds is dropped.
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
