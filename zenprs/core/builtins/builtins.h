// The built-in routines scripts call, as functions over argument values the
// engine has already evaluated, and the tables that find them by number.
//
// The engine plugs these tables in as one routine family (engine/plugins.cpp)
// and calls a routine like this (the number is the Code of a FuncCall or
// ProcCall node):
//   1. row = find_function(number) for a FuncCall, find_statement(number)
//      for a ProcCall (a ProcCall whose number is no statement is a function
//      whose result is dropped: look it up with find_function). No row:
//      raise 1004 "No such function" (require_function does that).
//   2. Advance once per argument (over LParen or Comma) and evaluate one
//      simple expression into args[i], for i < row->arg_count. A routine
//      without arguments advances once, onto RParen.
//   3. call_routine(*row, context, args, row->arg_count, result). Functions
//      set result.kind and the field that belongs to it; other fields keep
//      what they held. Statements leave `result` alone (pass a scratch).
//   4. The caller advances over RParen.
// Every routine of the string, number, date and dialog family takes its
// arguments by value in this shape; none reads a variable or the code list.
// Failures are E_RunTimeError: code 0 with the failure's own message for
// conversions, arithmetic and domain errors, malformed expressions and lack
// of memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interp/value.h"

namespace zenprs::builtins {

using interp::TValue;
using interp::ValueKind;

// Pauses and resumes the kernel's timer tasks around a modal dialog. In
// zenprs.dll these are zenkrn's PauseKernel and RunKernel; null does nothing.
struct KernelHooks {
  void (*pause)() = nullptr;
  void (*resume)() = nullptr;
};

// The generator behind `random`: 64-bit state, no hidden globals.
class ScriptRandom {
 public:
  ScriptRandom();  // seeded from the clock
  void seed(std::uint64_t value) noexcept { state_ = value; }
  void seed_from_clock() noexcept;
  std::uint64_t next() noexcept;
  // Uniform in [0, bound); bound must be > 0.
  std::uint64_t below(std::uint64_t bound) noexcept;

 private:
  std::uint64_t state_ = 0;
};

// What the routines need of the library: one per library (Library::builtins).
struct BuiltinContext {
  KernelHooks kernel;
  // The local wall clock as a day number; tests put their own here.
  double (*now)() = nullptr;  // null: the system clock
  // Where `debugprint` sends its line instead of the library's debug
  // channel (tools and tests); null: the channel.
  void (*debug)(std::string_view text) = nullptr;
  ScriptRandom random;
};

// The evaluated arguments of one call.
struct Args {
  const TValue* values;
  std::size_t count;
  const TValue& operator[](std::size_t i) const { return values[i]; }
};

using Routine = void (*)(BuiltinContext& context, Args args, TValue& result);

struct RoutineRow {
  std::int32_t number;  // 100..238 functions, 999..1039 statements
  const char* name;     // as scripts write it (lower case)
  std::uint8_t arg_count;
  Routine run;
};

// Rows of one family of routines (each family's file has one list).
struct RoutineList {
  const RoutineRow* rows;
  std::size_t count;
};

// Null when no routine has that number.
const RoutineRow* find_function(std::int32_t number);
const RoutineRow* find_statement(std::int32_t number);
// find_function, raising 1004 "No such function" for a number without one.
const RoutineRow& require_function(std::int32_t number);

// Runs the routine. A count other than the row's raises 1011 (a code list
// that does not fit its routine). std::bad_alloc becomes code 0 "Out of
// memory".
void call_routine(const RoutineRow& row, BuiltinContext& context, const TValue* args,
                  std::size_t count, TValue& result);

// Numbers of the routines of this family.
enum RoutineNumber : std::int32_t {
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

// ---- Argument helpers shared by the families ----

// A number used as a count or a position: truncated toward zero; beyond
// +-2^53 it is clamped (it then means "more than any text holds"). NaN
// raises the invalid floating point operation.
std::int64_t whole_arg(double x);

// The truncated number's low 32 bits, as the platform's truncation to an
// integer gives them; NaN, infinities and numbers beyond 64 bits raise the
// invalid floating point operation.
std::int32_t low32_arg(double x);

// Results.
void set_integer(TValue& result, double n) noexcept;
void set_real(TValue& result, double n) noexcept;
void set_string(TValue& result, std::string_view s);

// The routine lists of the families.
RoutineList text_routines();
RoutineList number_routines();
RoutineList date_routines();
RoutineList system_routines();

}  // namespace zenprs::builtins
