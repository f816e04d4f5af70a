// The built-in routine catalogue: every function and statement a script can
// call, as data. The call parsers (calls.cpp) read a routine's row; only the
// rows marked with a special parser get rules of their own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "avl/avl.h"

namespace zenprs {

enum class CallParser : std::uint8_t {
  Common,       // messages end in "<name>-function!" / "<name>-procedure!"
  Own,          // messages end in "<label>!"; no-argument routines differ on `(`
  GotoMarker,   // goto: a string literal is a frame marker (10049)
  CastFrame,    // getcastframe: a cast member name bound through 10046
  CastChannel,  // getcastchannel: as CastFrame, the second number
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

  bool is_statement() const { return number >= kFirstStatement; }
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

  static constexpr std::int32_t kFirstFunction = 100;
  static constexpr std::int32_t kLastFunction = 238;
  static constexpr std::int32_t kFirstStatement = 999;
  static constexpr std::int32_t kLastStatement = 1039;
};

// The two tables in number order (the statement table holds one row per
// name: createdir and mkdir both have 1038).
const Routine* function_routines(std::size_t* count);
const Routine* statement_routines(std::size_t* count);

// The row of a routine number, or null.
const Routine* routine_by_number(std::int32_t number);

// Fills the (empty) name tables: name -> number.
void build_function_table(TAVL& functions);
void build_statement_table(TAVL& statements);

// One parameter of a routine, decoded from its `args` text.
struct ArgRule {
  std::uint8_t types = 0;  // bit t set: type code t accepted
  bool any = false;        // every type, "no fixed type" included
  bool variable = false;   // must be a variable

  bool accepts(std::uint8_t type) const { return any || (type < 8 && (types >> type) & 1u); }
};

// Decodes a routine's `args`; false on a malformed text (a fault in the
// table, caught by the tests).
bool decode_args(std::string_view args, std::vector<ArgRule>& out);

}  // namespace zenprs
