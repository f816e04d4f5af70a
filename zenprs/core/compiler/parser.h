// The recursive-descent parser. It keeps one token of look-ahead: every
// rule is entered with its first token current and returns with the token
// after it current (already appended to the list). Rules return false on
// failure; the message, if any, is in the compile error state.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "code/code.h"
#include "compiler/compile_state.h"
#include "compiler/compiler.h"

namespace zenprs {

// Error numbers.
enum : std::int32_t {
  kErrParen = 1002,
  kErrDot = 1004,
  kErrModuleEnd = 1005,
  kErrHeader = 1006,
  kErrBegin = 1009,
  kErrBoolean = 1010,
  kErrDo = 1015,
  kErrEnd = 1016,
  kErrExpression = 1017,
  kErrFactor = 1019,
  kErrNotDeclaredTarget = 1021,
  kErrDeclaration = 1022,
  kErrStatement = 1023,
  kErrNoProcedure = 1029,
  kErrNotDeclared = 1030,
  kErrControl = 1032,
  kErrName = 1033,
  kErrType = 1034,
  kErrTypeMismatch = 1035,
  kErrNesting = 1043,
};

class Parser {
 public:
  Parser(CompileState& st, CodeObject& code, const CompileParams& params, VarTable& globals);

  bool parse_module();
  bool parse_header_only();

  // --- Helpers shared with the built-in call parsers ---
  // Reads the next token; false when none could be read.
  bool next();
  // Reads the next token, which must be of kind k; otherwise (or when none
  // can be read and the scan set no message) fails with msg.
  bool expect_next(NodeKind k, std::string_view msg, std::int32_t num);
  // Reads the next token; when none can be read (and the scan set no
  // message of its own) fails with msg.
  bool need_next(std::string_view msg, std::int32_t num);
  NodeKind kind() const { return st_.scanner.kind(); }
  TokenTypeEdit* node() const { return st_.scanner.tail(); }
  bool fail(std::string_view msg, std::int32_t num);
  bool has_message() const { return !st_.error.message.empty(); }

  CompileState& state() { return st_; }
  const CompileParams& params() const { return params_; }
  CodeObject& code() { return code_; }

 private:
  bool header();
  bool declaration();
  bool parse_type(std::uint8_t& type);
  bool declare(TokenTypeEdit* node, std::uint8_t type, std::int32_t count, bool global);
  bool compound();
  bool statement_list();
  bool statement();

  CompileState& st_;
  CodeObject& code_;
  CompileParams params_;
  VarTable& globals_;
  std::string letters_;
  std::uint32_t serial_before_read_ = 0;
  bool read_set_message_ = false;
};

}  // namespace zenprs
