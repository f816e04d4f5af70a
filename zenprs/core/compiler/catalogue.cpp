/*
 * Turns the routine table into what the compiler looks up: name tables from a routine's name to
 * its number, and argument rules decoded from a row's text. The two builders fill the tables from
 * the function rows and the statement rows. decode_args works later, when the common or own call
 * parser checks a call against its row.
 */
#include "compiler/catalogue.h"

#include "compiler/variables.h"

namespace zenprs {

namespace {

std::int32_t type_of_letter(char c) {
  switch (c) {
    case 'i': return kTypeInteger;
    case 'r': return kTypeReal;
    case 'c': return kTypeChar;
    case 's': return kTypeString;
    case 'o': return kTypeObject;
    case 'l': return kTypeOleObject;
    case 'w': return kTypeWideString;
    default: return -1;
  }
}

static_assert(rows::I == kTypeInteger && rows::R == kTypeReal && rows::C == kTypeChar &&
                  rows::S == kTypeString && rows::O == kTypeObject && rows::L == kTypeOleObject &&
                  rows::W == kTypeWideString,
              "the table's type letters are the compiler's type codes");

void insert_rows(TAVL& names, const Routine* rows, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (rows[i].name) names.insert(rows[i].name, rows[i].number);
}

}  // namespace

void build_function_table(TAVL& functions) {
  std::size_t n = 0;
  const Routine* rows = function_routines(&n);
  insert_rows(functions, rows, n);
}

void build_statement_table(TAVL& statements) {
  std::size_t n = 0;
  const Routine* rows = statement_routines(&n);
  insert_rows(statements, rows, n);
}

// An empty text means no parameters, but an empty part is malformed, so "i,,s", "i," and "&" all
// fail. Out may then still hold the rules decoded before the bad part.
bool decode_args(std::string_view args, std::vector<ArgRule>& out) {
  out.clear();
  if (args.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = args.find(',', start);
    std::string_view part = args.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    ArgRule rule;
    if (!part.empty() && part.front() == '&') {
      rule.variable = true;
      part.remove_prefix(1);
    }
    if (part.empty()) return false;
    if (part == "*") {
      rule.any = true;
    } else {
      for (char c : part) {
        std::int32_t t = type_of_letter(c);
        if (t < 0) return false;
        // Letters add up: "ir" sets two bits and takes either type. Codes must stay below 8 to fit
        // the mask.
        rule.types = static_cast<std::uint8_t>(rule.types | (1u << t));
      }
    }
    out.push_back(rule);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace zenprs
