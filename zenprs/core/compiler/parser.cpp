/*
 * Parses the outer frame of a module: the optional procedure header, the var declarations, and the
 * hand-over to compound for the body. It works with one current token, which next() moves on; a
 * method is entered with its first token current and normally leaves the token after its construct
 * current. Failure travels as a false return with the message kept in the shared error state.
 * Declared names go into the local or global table, and their slot is written back into the name's
 * token node.
 */
#include "compiler/parser.h"

#include <cmath>
#include <limits>

namespace zenprs {

namespace {

// Truncates a scanned number to an int without undefined behaviour on
// out-of-range or NaN values (those saturate; NaN gives 0).
std::int64_t truncate_number(double v) {
  // NaN fails both comparisons below and would reach the cast, so it is sorted out first. The
  // 9.0e18 limits lie just inside the 64-bit range, which keeps the cast defined; 2.9 gives 2.
  if (std::isnan(v)) return 0;
  if (v >= 9.0e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.0e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

std::string trim(std::string s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool type_of_keyword(NodeKind k, std::uint8_t& type, char& letter) {
  switch (k) {
    case NodeKind::KwInteger: type = kTypeInteger; letter = 'i'; return true;
    case NodeKind::KwReal: type = kTypeReal; letter = 'r'; return true;
    case NodeKind::KwChar: type = kTypeChar; letter = 'c'; return true;
    case NodeKind::KwString: type = kTypeString; letter = 's'; return true;
    case NodeKind::KwObject: type = kTypeObject; letter = 'o'; return true;
    case NodeKind::KwOleObject: type = kTypeOleObject; letter = 'l'; return true;
    case NodeKind::KwWideString: type = kTypeWideString; letter = 'w'; return true;
    default: return false;
  }
}

}  // namespace

Parser::Parser(CompileState& st, CodeObject& code, const CompileParams& params, VarTable& globals)
    : st_(st), code_(code), params_(params), globals_(globals) {}

// Comparing the error serial before and after the read shows whether the scanner set a message
// itself. expect_next and need_next rely on that flag.
bool Parser::next() {
  serial_before_read_ = st_.error.serial;
  bool ok = st_.scanner.next_token();
  read_set_message_ = st_.error.serial != serial_before_read_;
  return ok;
}

bool Parser::fail(std::string_view msg, std::int32_t num) {
  st_.error.set(msg, num);
  return false;
}

bool Parser::expect_next(NodeKind k, std::string_view msg, std::int32_t num) {
  // A message set by the scanner is kept because it is more exact; the caller's message is used
  // only when the read failed silently.
  if (!next()) return read_set_message_ ? false : fail(msg, num);
  if (kind() != k) return fail(msg, num);
  return true;
}

bool Parser::need_next(std::string_view msg, std::int32_t num) {
  if (!next()) return read_set_message_ ? false : fail(msg, num);
  return true;
}

// ---------------------------------------------------------------- module

bool Parser::parse_header_only() {
  if (!next()) return false;
  // A source without a header is accepted, and the code object's HeaderFlag and letters are then
  // not set here.
  if (kind() != NodeKind::KwProcedure) return true;
  return header();
}

bool Parser::parse_module() {
  if (!next()) return false;
  if (kind() == NodeKind::KwProcedure && !header()) return false;
  // A failed declaration does not stop the loop: later ones are parsed too
  // and the last message stands.
  bool declarations_ok = true;
  // After a failure the loop goes on only if the current token is again var. In "var a: integer
  // var b: integer;" the missing semicolon leaves the second var current, so b is still declared,
  // but the module fails with the first message.
  while (kind() == NodeKind::KwVar) {
    if (!declaration()) declarations_ok = false;
  }
  if (!declarations_ok) return false;
  if (!compound()) return false;
  // Text after the full stop is never read.
  return expect_next(NodeKind::Dot, ". expected", kErrModuleEnd);
}

bool Parser::header() {
  if (!expect_next(NodeKind::LParen, "( expected", kErrHeader)) return false;
  if (!next()) return false;
  // An empty list "()" skips the loop, but the parentheses themselves are required. Each parameter
  // needs its own type: "(a: integer; s: string)" collects the letters "is".
  while (kind() != NodeKind::RParen) {
    switch (kind()) {
      case NodeKind::KwVar:
        return fail("\"Var\" illegal in procedure or function-headers!", kErrHeader);
      case NodeKind::KwGlobal:
        return fail("\"Global\" illgeal in procedure or function-headers!", kErrHeader);
      case NodeKind::Ident: {
        TokenTypeEdit* name = node();
        if (!next()) return false;
        if (kind() == NodeKind::LBracket) return fail("arrays not allowed as parameters", kErrHeader);
        if (kind() == NodeKind::Comma) return fail("identifier lists not allowed!", kErrHeader);
        if (kind() != NodeKind::Colon) return fail(": expected", kErrHeader);
        if (!next()) return false;
        std::uint8_t type = 0;
        char letter = 0;
        if (!type_of_keyword(kind(), type, letter)) return fail("type declaration expected", kErrType);
        // Parameters are declared as plain locals in written order, before any var section is
        // read.
        if (!declare(name, type, -1, false)) return false;
        letters_.push_back(letter);
        if (!next()) return false;
        if (kind() == NodeKind::Semicolon) {
          if (!next()) return false;
        } else if (kind() != NodeKind::RParen) {
          return fail(") or ; expected", kErrHeader);
        }
        break;
      }
      default:
        return fail("Identifier or ) expected!", kErrHeader);
    }
  }
  if (!expect_next(NodeKind::Semicolon, "; expected", kErrHeader)) return false;
  if (!need_next("BEGIN or VAR expected", kErrHeader)) return false;
  // The code object is changed only once the whole header has been read, so a header that fails
  // earlier sets neither field.
  code_.HeaderFlag = kHeaderFlagProcedure;
  set_param_letters(code_, letters_);
  return true;
}

bool Parser::parse_type(std::uint8_t& type) {
  char letter = 0;
  if (!type_of_keyword(kind(), type, letter)) return fail("type declaration expected", kErrType);
  return true;
}

// var [global] name [ '[' 1 '..' N ']' ] ':' type ';'
bool Parser::declaration() {
  if (!next()) return false;
  bool global = false;
  if (kind() == NodeKind::KwGlobal) {
    if (!params_.globals_allowed) return fail("Global variables not allowed in this module!", kErrHeader);
    global = true;
    if (!next()) return false;
  }
  if (kind() != NodeKind::Ident) return fail("identifier expected", kErrDeclaration);
  // The node is kept because the reads below move the current token on, while the slot can be
  // stored only once the type is known.
  TokenTypeEdit* name = node();
  if (!next()) return false;
  // Stays -1 for a plain variable, which keeps it distinct from an array [1..1] with count 1.
  std::int32_t count = -1;
  if (kind() == NodeKind::LBracket) {
    if (!next()) return false;
    if (kind() != NodeKind::Number) return fail("constant expected", kErrDeclaration);
    if (truncate_number(st_.scanner.current().Value) != 1) return fail("IndexStart must be = 1", kErrDeclaration);
    if (!next()) return false;
    if (kind() != NodeKind::DotDot) return fail(" ..  expected", kErrDeclaration);
    if (!next()) return false;
    if (kind() != NodeKind::Number) return fail("constant expected", kErrDeclaration);
    std::int64_t to = truncate_number(st_.scanner.current().Value);
    // The bound is already truncated, so 0.5 counts as 0 and is refused. A huge literal was
    // saturated and fails here too, so the narrowing to 32 bits below cannot wrap.
    if (to <= 0 || to > 65535) return fail("IndexTo must be: 0 < IndexTo <= 65535", kErrDeclaration);
    count = static_cast<std::int32_t>(to);
    if (!next()) return false;
    if (kind() != NodeKind::RBracket) return fail("] expected", kErrDeclaration);
    if (!next()) return false;
  }
  if (kind() != NodeKind::Colon) return fail(": expected", kErrDot);
  if (!next()) return false;
  std::uint8_t type = 0;
  if (!parse_type(type)) return false;
  if (!declare(name, type, count, global)) return false;
  if (!expect_next(NodeKind::Semicolon, "; expected", kErrHeader)) return false;
  return next();
}

bool Parser::declare(TokenTypeEdit* node, std::uint8_t type, std::int32_t count, bool global) {
  std::string name = trim(lower_ascii_copy(node->Text));
  // Both tables are searched whichever one is the target, so a local cannot hide a global, and
  // names differing only in case clash.
  if (st_.locals.find(name) || globals_.find(name)) return fail("Two variables with the same name", kErrName);
  // A plain variable takes one element, and [1..10] gives count and n both 10. The node then
  // carries the slot in Code and n in Value.
  std::int32_t n = count < 0 ? 1 : count;
  VarTable& table = global ? globals_ : st_.locals;
  std::int32_t slot = table.declare(name, type, count, 1, n);
  // Zero means the table had no room, so a stored slot is never 0.
  if (slot == 0) return fail("too many variables", kErrDeclaration);
  node->Code = slot;
  node->Value = n;
  if (global) node->Kind = NodeKind::GlobalVar;
  return true;
}

}  // namespace zenprs
