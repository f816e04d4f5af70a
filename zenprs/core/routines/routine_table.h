// The routine table: the one row of every built-in routine a script can
// call. A row owns the routine's number, name, parameter hint, argument
// rules, result type and call parser (what the compiler checks) and its
// implementation (what the engine runs).
//
// Rows live with their implementations: each family of routines (strings,
// numbers, files, the engine's own, ...) keeps one list of rows in its own
// file, and routines_of_families() below names every list. A catalogued
// routine that nothing implements yet keeps its row in the list of
// unimplemented routines (unimplemented_routines.cpp); implementing it means
// moving that row into its family's list with the implementation added.
// The table is checked when it is assembled: each number 100..238 and
// 999..1039 must have exactly one row (createdir and mkdir share 1038).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zenprs {

namespace interp {
struct TValue;
}
namespace engine {
class TInterpret;
}
namespace builtins {
struct BuiltinContext;
struct Args;
}  // namespace builtins

enum class CallParser : std::uint8_t {
  Common,       // messages end in "<name>-function!" / "<name>-procedure!"
  Own,          // messages end in "<label>!"; no-argument routines differ on `(`
  GotoMarker,   // goto: a string literal is a frame marker (10049)
  CastFrame,    // getcastframe: a cast member name bound through 10046
  CastChannel,  // getcastchannel: as CastFrame, the second number
};

// How a routine runs. At most one form is set.
//   with_context: a routine over evaluated arguments that needs only the
//     library's built-in context (strings, numbers, files, ...); the
//     argument count must fit the row.
//   evaluated: the same with the running interpreter (the host, the run).
//   raw: starts with the current token on LParen and must leave it on
//     RParen (routines that take a variable).
struct Implementation {
  using WithContext = void (*)(builtins::BuiltinContext& context, builtins::Args args,
                               interp::TValue& result);
  using Evaluated = void (*)(engine::TInterpret& in, const interp::TValue* args, std::size_t count,
                             interp::TValue& result);
  using Raw = void (*)(engine::TInterpret& in, interp::TValue& result);

  WithContext with_context = nullptr;
  Evaluated evaluated = nullptr;
  Raw raw = nullptr;

  constexpr bool empty() const { return !with_context && !evaluated && !raw; }
};

// One routine. `args` lists the parameters separated by ',': each is a set
// of type letters (i Integer, r Real, c Char, s String, o Object,
// l OLEObject, w WideString) or '*' for any type; a leading '&' means the
// argument must be a variable (it begins with an identifier and is read as
// a single factor). An empty text means no parameters.
struct Routine {
  std::int32_t number;
  const char* name;
  const char* signature;  // the parameter hint, exactly as sent to the host
  const char* args;
  std::uint8_t result;    // compile-time type of a function call; 0 for statements
  CallParser parser;
  const char* label;      // Own: the routine label in its messages
  // Own: the label of the "( expected in " message when it differs.
  const char* paren_label;
  // Own: the message (number 1017) when the text ends right after `(`.
  const char* empty_message;
  // Own functions that check the final `)` themselves (statements always do).
  bool checks_close;
  Implementation impl;

  bool is_statement() const { return number >= kFirstStatement; }
  // Parameters in `args`.
  std::size_t arg_count() const;

  constexpr Routine with_paren_label(const char* l) const {
    Routine r = *this;
    r.paren_label = l;
    return r;
  }
  constexpr Routine with_empty_message(const char* m) const {
    Routine r = *this;
    r.empty_message = m;
    return r;
  }
  constexpr Routine checking_close() const {
    Routine r = *this;
    r.checks_close = true;
    return r;
  }
  constexpr Routine runs(Implementation::WithContext f) const {
    Routine r = *this;
    r.impl = Implementation{f, nullptr, nullptr};
    return r;
  }
  constexpr Routine runs(Implementation::Evaluated f) const {
    Routine r = *this;
    r.impl = Implementation{nullptr, f, nullptr};
    return r;
  }
  constexpr Routine runs_raw(Implementation::Raw f) const {
    Routine r = *this;
    r.impl = Implementation{nullptr, nullptr, f};
    return r;
  }

  static constexpr std::int32_t kFirstFunction = 100;
  static constexpr std::int32_t kLastFunction = 238;
  static constexpr std::int32_t kFirstStatement = 999;
  static constexpr std::int32_t kLastStatement = 1039;
  // createdir and mkdir both have this number (createdir's row first).
  static constexpr std::int32_t kSharedStatement = 1038;
};

// Row builders for the families' lists.
namespace rows {

constexpr std::uint8_t kNone = 0, I = 1, R = 2, C = 3, S = 4, O = 5, L = 6, W = 7;

constexpr Routine common(std::int32_t n, const char* name, const char* sig, const char* args,
                         std::uint8_t result = kNone) {
  return Routine{n, name, sig, args, result, CallParser::Common, nullptr, nullptr, nullptr, false, {}};
}

constexpr Routine own(std::int32_t n, const char* name, const char* sig, const char* args,
                      std::uint8_t result, const char* label) {
  return Routine{n, name, sig, args, result, CallParser::Own, label, nullptr, nullptr, false, {}};
}

constexpr Routine own(std::int32_t n, const char* name, const char* sig, const char* args,
                      const char* label) {
  return own(n, name, sig, args, kNone, label);
}

constexpr Routine special(std::int32_t n, const char* name, const char* sig, std::uint8_t result,
                          CallParser parser, const char* label) {
  return Routine{n, name, sig, "", result, parser, label, nullptr, nullptr, false, {}};
}

}  // namespace rows

// One family's rows.
struct RoutineList {
  const Routine* rows;
  std::size_t count;
};

template <std::size_t N>
constexpr RoutineList list_of(const Routine (&rows)[N]) {
  return RoutineList{rows, N};
}

// The two tables in number order (the statement table holds one row per
// name: createdir and mkdir both have 1038).
const Routine* function_routines(std::size_t* count);
const Routine* statement_routines(std::size_t* count);

// The row of a routine number, or null.
const Routine* routine_by_number(std::int32_t number);

// Names of the catalogued routines that have no implementation, in number
// order ("name (number)").
std::vector<std::string> unimplemented_routines();

// Rows of the families' lists that could not be placed (a number out of
// range or taken twice), as "name (number)"; empty for a sound table.
std::vector<std::string> routine_table_faults();

// The lists of the families (routine_families.cpp).
std::vector<RoutineList> routines_of_families();

}  // namespace zenprs
