// Built-in routine calls. A call is checked by the parser its catalogue row
// names: the common parser (messages built from the routine's name), the
// own parser (messages built from the routine's label), or one of the
// special bindings (goto frame markers, getcastframe/getcastchannel).
#include <string>
#include <vector>

#include "compiler/catalogue.h"
#include "compiler/parser.h"

namespace zenprs {

namespace {

using K = NodeKind;

enum : std::int32_t { kErrParenIn = 1001 };

bool numeric(std::uint8_t t) { return t == kTypeInteger || t == kTypeReal; }

}  // namespace

class RoutineCall {
 public:
  // name: the name as called (createdir and mkdir share a row).
  RoutineCall(Parser& p, const Routine& r, std::string name) : p_(p), r_(r), name_(std::move(name)) {}

  // Entered with the token after the name current. Functions leave their
  // final `)` current and set the result type; statements read past it.
  bool run(valuetype& result) {
    // The editor's hint goes out before any check, for the `(` of the call.
    if (p_.kind() == K::LParen) p_.send_hint(r_.signature, p_.node()->StartPos);
    switch (r_.parser) {
      case CallParser::Common: return common(result);
      case CallParser::Own: return own(result);
      case CallParser::GotoMarker: return goto_marker();
      case CallParser::CastFrame: return cast_place(true, result);
      case CallParser::CastChannel: return cast_place(false, result);
    }
    return p_.fail("No such function", kErrNotDeclared);
  }

 private:
  bool fail(const std::string& msg, std::int32_t num) { return p_.fail(msg, num); }

  bool rules(std::vector<ArgRule>& out) {
    // Every row decodes (checked by the catalogue tests); a bad row must
    // still not be read past its end.
    if (!decode_args(r_.args, out)) return fail("No such function", kErrNotDeclared);
    return true;
  }

  // One argument by its rule; `ending` completes the messages.
  bool argument(const ArgRule& rule, const std::string& ending) {
    valuetype v;
    if (rule.variable) {
      if (p_.kind() != K::Ident) return fail("Variable required in " + ending, kErrTypeMismatch);
      if (!p_.factor(v)) return false;
    } else if (!p_.simple_expression(v)) {
      return false;
    }
    if (!rule.accepts(v.Type)) return fail("Type mismatch in " + ending, kErrTypeMismatch);
    return true;
  }

  bool finish(valuetype& result) {
    if (r_.is_statement()) return p_.next();
    result.Type = r_.result;
    return true;
  }

  bool common(valuetype& result) {
    const std::string ending = name_ + (r_.is_statement() ? "-procedure!" : "-function!");
    std::vector<ArgRule> args;
    if (!rules(args)) return false;
    if (p_.kind() != K::LParen) return fail("( expected in " + ending, kErrParenIn);
    if (!p_.next()) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (!argument(args[i], ending)) return false;
      if (i + 1 < args.size()) {
        if (p_.kind() != K::Comma) return fail(", expected in " + ending, kErrParen);
        if (!p_.next()) return false;
      }
    }
    if (p_.kind() != K::RParen) return fail(") expected in " + ending, kErrParen);
    return finish(result);
  }

  bool own(valuetype& result) {
    const std::string ending = std::string(r_.label) + "!";
    const std::string paren_ending = std::string(r_.paren_label ? r_.paren_label : r_.label) + "!";
    std::vector<ArgRule> args;
    if (!rules(args)) return false;
    if (args.empty()) {
      if (p_.kind() != K::LParen) return fail("( expected", kErrExpression);
      if (!p_.need_next("( expected in " + paren_ending, kErrExpression)) return false;
      if (p_.kind() != K::RParen) return fail(") expected in " + ending, kErrParen);
      return finish(result);
    }
    if (p_.kind() != K::LParen) return fail("( expected in " + paren_ending, kErrParenIn);
    if (r_.empty_message ? !p_.need_next(r_.empty_message, kErrExpression) : !p_.next()) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (i > 0) {
        if (p_.kind() != K::Comma) return fail(", expected in " + ending, kErrParen);
        if (!p_.next()) return false;
      }
      if (!argument(args[i], ending)) return false;
    }
    if ((r_.is_statement() || r_.checks_close) && p_.kind() != K::RParen)
      return fail(") expected in " + ending, kErrParen);
    return finish(result);
  }

  // goto("marker") binds the marker to its frame number at compile time;
  // any other argument is a frame number.
  bool goto_marker() {
    const std::string ending = std::string(r_.label) + "!";
    if (p_.kind() != K::LParen) return fail("( expected in " + ending, kErrParenIn);
    if (!p_.next()) return false;
    if (p_.kind() == K::StringLit) {
      TokenTypeEdit* literal = p_.node();
      if (!p_.next()) return false;
      if (p_.kind() != K::RParen) return fail(") expected in " + ending, kErrParen);
      const std::string marker = literal->Text;
      CompileRequest r{};
      r.Name = reinterpret_cast<std::intptr_t>(marker.c_str());
      if (!p_.ask_host(kInfoFrameMarker, r, p_.params().score) || r.Value1 == 0)
        return fail("Illegal frame-marker in Goto-statement!", kErrParen);
      literal->Kind = K::Number;
      literal->Value = r.Value1;
    } else {
      valuetype v;
      if (!p_.simple_expression(v)) return false;
      if (!numeric(v.Type)) return fail("Type mismatch in " + ending, kErrTypeMismatch);
      if (p_.kind() != K::RParen) return fail(") expected in " + ending, kErrParen);
    }
    return p_.next();
  }

  // getcastframe(Name) / getcastchannel(Name): the member is bound through
  // the host now and its node holds the frame or the channel.
  bool cast_place(bool frame, valuetype& result) {
    const std::string ending = std::string(r_.label) + "!";
    if (p_.kind() != K::LParen) return fail("( expected in " + ending, kErrParenIn);
    const std::string expected = "CastMember name expected in " + ending;
    if (!p_.need_next(expected, kErrExpression)) return false;
    if (p_.kind() != K::Ident) return fail(expected, kErrExpression);
    TokenTypeEdit* n = p_.node();
    if (!p_.params().host) return fail("internal error - can not connect to score", kErrName);
    const std::string name = n->Text;
    CompileRequest r{};
    r.Name = reinterpret_cast<std::intptr_t>(name.c_str());
    r.Value1 = name == "me" ? p_.code().Owner : 0;
    p_.ask_host(kInfoCastFrameChannel, r, p_.params().score);
    if (r.Value1 == 0) return fail("illegal castmember-name", kErrName);
    n->Kind = K::Number;
    n->Value = frame ? r.Value1 : r.Value2;
    if (!p_.next()) return false;
    result.Type = r_.result;
    return true;
  }

  Parser& p_;
  const Routine& r_;
  std::string name_;
};

bool Parser::function_call(TokenTypeEdit* name, valuetype& result) {
  const std::string key = name->Text;
  const TAVL::Value number = st_.functions.find(key);
  const Routine* r = number ? routine_by_number(static_cast<std::int32_t>(number)) : nullptr;
  if (!r) return fail("No such function", kErrNotDeclared);
  name->Code = r->number;
  return RoutineCall(*this, *r, key).run(result);
}

bool Parser::procedure_call(TokenTypeEdit* name) {
  const std::string key = name->Text;
  valuetype unused;
  if (const TAVL::Value number = st_.statements.find(key)) {
    const Routine* r = routine_by_number(static_cast<std::int32_t>(number));
    if (!r) return fail("No such procedure!", kErrNoProcedure);
    name->Code = r->number;
    return RoutineCall(*this, *r, key).run(unused);
  }
  // A function called as a statement; its result is dropped.
  const TAVL::Value number = st_.functions.find(key);
  const Routine* r = number ? routine_by_number(static_cast<std::int32_t>(number)) : nullptr;
  if (!r) return fail("No such procedure!", kErrNoProcedure);
  name->Code = r->number;
  if (!RoutineCall(*this, *r, key).run(unused)) {
    // Any failure of the attempt reads as an unknown procedure; only the
    // limits that protect the compiler keep their own message.
    if (st_.error.number != kErrNesting)
      fail("No such procedure!", kErrNoProcedure);
    return false;
  }
  if (kind() != NodeKind::RParen) return fail(") expected", kErrParen);
  return next();
}

}  // namespace zenprs
