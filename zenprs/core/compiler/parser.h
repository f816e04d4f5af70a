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
#include "compiler/host_requests.h"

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

// The compile-time type of a host property from its OLE variant type.
std::uint8_t property_type_of_variant(std::int32_t vt);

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

 // Parses a simple expression (the level of assignments and arguments).
  bool simple_expression(valuetype& v);
  // Parses a condition (the level of `if` and `while`).
  bool condition(valuetype& v);
  bool in_condition() const { return in_condition_; }

  // Sends a parameter hint (10072) for a call whose `(` starts at paren.
  void send_hint(const std::string& text, std::int32_t paren_index);
  // Sends a name request through the host callback (null: nothing sent).
  bool ask_host(std::int32_t message, CompileRequest& r, std::int32_t score);

  // Resolves a name as a variable: locals first, then globals. Sets the
  // node's Code (and kind GlobalVar for a global) and v's type. Messages:
  // not declared (1021 as an assignment target, else 1030), array used
  // without an index or scalar with one (1035 target, else 1021).
  bool resolve_variable(TokenTypeEdit* n, bool has_index, bool target, valuetype& v);

  static bool assignable(std::uint8_t target, std::uint8_t expr);

  // Nesting limit for statements and factors, so hostile sources cannot
  // exhaust the stack: the host's thread may have as little as 1 MB.
  // Generated scripts nest if/else and parentheses a thousand deep; the
  // nesting test measures what a level costs, to keep this limit within
  // the 1 MB at both compile and run time.
  static constexpr int kMaxNesting = 1200;

  // Built-in routine calls, entered with the token after the name current.
  // A function call leaves `)` current and sets the result type; a
  // procedure call reads past its `)`.
  bool function_call(TokenTypeEdit* name, valuetype& result);
  bool procedure_call(TokenTypeEdit* name);

  // The catalogue's call parsers (calls.cpp) read variable arguments at the
  // factor level.
  friend class RoutineCall;

 private:
  bool header();
  bool declaration();
  bool parse_type(std::uint8_t& type);
  bool declare(TokenTypeEdit* node, std::uint8_t type, std::int32_t count, bool global);
  bool compound();
  bool statement_list();
  bool statement();
  bool statement_inner();
  bool if_statement();
  bool while_statement();
  bool for_statement();
  bool case_statement();
  bool try_statement();
  bool cast_index(NodeKind kind_of_messages);
  // An optional `[integer]` after a variable name in a statement.
  bool statement_index(bool& has_index);
  // A simple expression that must be of type integer.
  bool integer_expression();
  // `score!member`: n is the score name and becomes the member name node.
  bool score_prefix(TokenTypeEdit*& n, std::int32_t& score);
  bool name_statement();
  bool member_statement();
  bool cast_member_statement(TokenTypeEdit* cast, std::int32_t score);
  bool method_arguments(TokenTypeEdit* method);

  bool term(valuetype& v);
  bool factor(valuetype& v);
  bool factor_inner(valuetype& v);
  bool name_factor(valuetype& v);
  bool cast_member_factor(TokenTypeEdit* n, std::int32_t score, bool after_score, bool has_index,
                          valuetype& v);
  bool object_member();
  // After an object: `.member` gives an integer, else the object itself.
  bool object_or_member(valuetype& v);
  bool ole_member();
  bool member_arguments();

  // 10046 for the name of n; on success n becomes a CastRef followed by the
  // synthetic [ first , second ].
  bool bind_cast_member(TokenTypeEdit* n, std::int32_t score, bool* found, std::int32_t* first,
                        std::int32_t* second);
  std::int32_t cast_member_object(const std::string& name, std::int32_t score);

  CompileState& st_;
  CodeObject& code_;
  CompileParams params_;
  VarTable& globals_;
  std::string letters_;
  std::uint32_t serial_before_read_ = 0;
  bool read_set_message_ = false;
  bool in_condition_ = false;
  int depth_ = 0;
};

}  // namespace zenprs
