// Built-in routines by number: how the engine finds the code behind a
// FuncCall node (functions 100..238) or a ProcCall node (statements
// 999..1039, or a function called as a statement).
//
// Two forms of routine:
//   - evaluated: the engine reads the arguments itself (advancing over
//     LParen or Comma and evaluating one simple expression each, up to
//     RParen) and hands over the values;
//   - raw: the routine starts with the current token on LParen and must
//     leave it on RParen (for routines that take a variable, or read the
//     code list themselves).
// A function sets result.kind and the field that belongs to it; a statement
// leaves `result` alone (it is a scratch record that is dropped).
//
// Families of evaluated routines written elsewhere (strings, numbers,
// dates, files, ...) plug in as a RoutineFamily: a finder by number and a
// caller. Families are asked first, in the order they were added; the
// engine's own routines come after them. A number nobody serves raises
// 1004 "No such function".
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "interp/value.h"

namespace zenprs::engine {

class TInterpret;
using interp::TValue;

using RawRoutine = void (*)(TInterpret& in, TValue& result);
using EvaluatedRoutine = void (*)(TInterpret& in, const TValue* args, std::size_t count,
                                  TValue& result);

struct RoutineFamily {
  // The routine for a number, or null. `statement` is true for a ProcCall
  // whose number is a statement number (999..1039).
  const void* (*find)(std::int32_t number, bool statement) = nullptr;
  // Runs what find returned.
  void (*call)(const void* routine, TInterpret& in, const TValue* args, std::size_t count,
               TValue& result) = nullptr;
};

enum : std::int32_t {
  kFirstFunction = 100,
  kLastFunction = 238,
  kFirstStatement = 999,
  kLastStatement = 1039,
};

class RoutineRegistry {
 public:
  struct Entry {
    RawRoutine raw = nullptr;
    EvaluatedRoutine evaluated = nullptr;
    bool empty() const { return !raw && !evaluated; }
  };

  // The engine's own routines. Numbers outside the ranges are ignored.
  void add_function(std::int32_t number, RawRoutine r) { slot(number, false).raw = r; }
  void add_function(std::int32_t number, EvaluatedRoutine r) { slot(number, false).evaluated = r; }
  void add_statement(std::int32_t number, RawRoutine r) { slot(number, true).raw = r; }
  void add_statement(std::int32_t number, EvaluatedRoutine r) { slot(number, true).evaluated = r; }

  void add_family(const RoutineFamily& family) { families_.push_back(family); }
  const std::vector<RoutineFamily>& families() const { return families_; }

  // The engine's own routine for a number (an empty entry when none).
  const Entry& own(std::int32_t number, bool statement) const;

 private:
  Entry& slot(std::int32_t number, bool statement);
  Entry functions_[kLastFunction - kFirstFunction + 1];
  Entry statements_[kLastStatement - kFirstStatement + 1];
  Entry none_;
  std::vector<RoutineFamily> families_;
};

// The engine's own routines (break, raise, keep-alias and the
// routines that only talk to the host).
void install_engine_routines(RoutineRegistry& registry);

// Families written outside the engine; each adds itself here.
void install_plugged_routines(RoutineRegistry& registry);

}  // namespace zenprs::engine
