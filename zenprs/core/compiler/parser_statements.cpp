// Statements: the body of a module.
#include <cstring>

#include "compiler/parser.h"

namespace zenprs {

namespace {

using K = NodeKind;

// Stricter than assignable(): 'r' refuses an Integer and 's' refuses a Char, with no widening. A
// letter outside the list accepts any type.
bool letter_accepts(char letter, std::uint8_t type) {
  switch (letter) {
    case 'c': return type == kTypeChar;
    case 'i': return type == kTypeInteger;
    case 'l': return type == kTypeOleObject;
    case 'o': return type == kTypeObject;
    case 'r': return type == kTypeReal;
    case 's': return type == kTypeString;
    case 'w': return type == kTypeWideString;
    default: return true;
  }
}

// The hint an editor shows for a cast member method, from its letters.
std::string method_hint(const std::string& letters) {
  // Letters "is" build "(i : Integer; s : String; ", and cutting the last two characters before
  // adding `)` gives "(i : Integer; s : String)". With no letters the size stays 1, nothing is cut
  // and the hint is "()".
  std::string s = "(";
  for (char c : letters) {
    switch (c) {
      case 'i': s += "i : Integer; "; break;
      case 'l': s += "l : OLEObject; "; break;
      case 'o': s += "o : Object; "; break;
      case 'r': s += "r : Real; "; break;
      case 's': s += "s : String; "; break;
      case 'w': s += "w : WideString; "; break;
      default: break;
    }
  }
  if (s.size() > 1) s.resize(s.size() - 2);
  return s + ")";
}

// Code 3 gives Integer and 5 gives Real, while an unlisted code such as 7 gives kTypeNone, which
// switches off the type check in assignable().
std::uint8_t type_of_variant(std::int32_t vt) {
  switch (vt) {
    case 2: case 3: case 11: case 17: return kTypeInteger;
    case 4: case 5: return kTypeReal;
    case 8: case 256: return kTypeString;
    default: return kTypeNone;  // not settled by the host contract: accept any value
  }
}

}  // namespace

std::uint8_t property_type_of_variant(std::int32_t vt) { return type_of_variant(vt); }

// An Integer widens to Real but a Real does not narrow to Integer. Char and String are accepted
// for each other, and the remaining types must match exactly. kTypeNone on either side passes.
bool Parser::assignable(std::uint8_t target, std::uint8_t expr) {
  if (target == kTypeNone || expr == kTypeNone) return true;
  switch (target) {
    case kTypeInteger: return expr == kTypeInteger;
    case kTypeReal: return expr == kTypeInteger || expr == kTypeReal;
    case kTypeChar:
    case kTypeString: return expr == kTypeChar || expr == kTypeString;
    default: return expr == target;
  }
}

void Parser::send_hint(const std::string& text, std::int32_t paren_index) {
  if (!params_.host) return;
  // The record is a local that borrows the caller's text, so both are valid only while the
  // callback runs.
  HintRecord h{text.c_str(), paren_index};
  params_.host(params_.movie, params_.score, kInfoParameterHint, &h);
}

// The host answers by writing into r. The return value says only that a host was called, not that
// the name was found; callers read that from Value1.
bool Parser::ask_host(std::int32_t message, CompileRequest& r, std::int32_t score) {
  if (!params_.host) return false;
  r.Position = st_.scanner.position() - 1;
  params_.host(params_.movie, score, message, &r);
  return true;
}

// Returns true in each case, so callers must look at found; the other outputs are written only
// when it is true. The current token must already be the one after the name, so that the new nodes
// land between the two and the list's tail stays put.
bool Parser::bind_cast_member(TokenTypeEdit* n, std::int32_t score, bool* found, std::int32_t* first,
                              std::int32_t* second) {
  std::string name = n->Text;
  CompileRequest r{};
  r.Name = reinterpret_cast<std::intptr_t>(name.c_str());
  // For `me` the request goes out with the Owner already filled in; other names start from 0,
  // which also stands for "not found" on return.
  r.Value1 = name == "me" ? code_.Owner : 0;
  *found = false;
  if (!ask_host(kInfoCastFrameChannel, r, score)) return true;
  if (r.Value1 == 0) return true;
  *found = true;
  *first = r.Value1;
  *second = r.Value2;
  n->Kind = K::CastRef;
  // cast[first, second] as if written out.
  const K shape[5] = {K::LBracket, K::Number, K::Comma, K::Number, K::RBracket};
  // at moves along with each insertion, which keeps the nodes in written order: a reply of 3 and 7
  // for `door` gives CastRef [ 3 , 7 ]. They take the name's start position, having no source text
  // of their own.
  TokenTypeEdit* at = n;
  for (int i = 0; i < 5; ++i) {
    auto* s = new TokenTypeEdit;
    s->Kind = shape[i];
    if (i == 1) s->Value = r.Value1;
    if (i == 3) s->Value = r.Value2;
    s->StartPos = s->EndPos = n->StartPos;
    st_.scanner.insert_after(at, s);
    at = s;
  }
  return true;
}

// Returns 0 both when the host knows no such member and when there is no host.
std::int32_t Parser::cast_member_object(const std::string& name, std::int32_t score) {
  CompileRequest r{};
  r.Name = reinterpret_cast<std::intptr_t>(name.c_str());
  if (!ask_host(kInfoCastMember, r, score)) return 0;
  return r.Value1;
}

// ---------------------------------------------------------------- lists

bool Parser::compound() {
  // Leaves `end` current, unlike the other statement rules; statement_inner() reads past it for a
  // nested block.
  if (kind() != K::KwBegin) return fail("BEGIN expected", kErrBegin);
  if (!next()) return false;
  if (!statement_list()) return false;
  if (kind() != K::KwEnd) return fail("END expected", kErrEnd);
  return true;
}

// A semicolon before `end` is accepted because statement() then succeeds as the empty statement.
// Two semicolons in a row fail, since a semicolon starts no statement.
bool Parser::statement_list() {
  if (!statement()) return false;
  while (kind() == K::Semicolon) {
    if (!next()) return false;
    if (!statement()) return false;
  }
  return true;
}

// Shares depth_ with factor(), so an expression inside deeply nested statements has fewer levels
// left. The counter is restored on failure too.
bool Parser::statement() {
  if (depth_ >= kMaxNesting) return fail("nesting too deep", kErrNesting);
  ++depth_;
  bool ok = statement_inner();
  --depth_;
  return ok;
}

bool Parser::statement_inner() {
  switch (kind()) {
    case K::KwBegin:
      if (!compound()) return false;
      return next();
    case K::KwIf: return if_statement();
    case K::KwWhile: return while_statement();
    case K::KwFor: return for_statement();
    case K::KwCase: return case_statement();
    case K::KwTry: return try_statement();
    case K::CastRef:
      if (!cast_index(K::CastRef)) return false;
      return member_statement();
    case K::KwCallingCast:
      if (!next()) return false;
      return member_statement();
    case K::KwEnd:
      return true;  // the empty statement; `end` is not consumed
    case K::Ident:
      return name_statement();
    default:
      return fail("Statement expected", kErrStatement);
  }
}

// ------------------------------------------------------------ control

bool Parser::if_statement() {
  TokenTypeEdit* if_node = node();
  if (!need_next("boolean expression expected", kErrControl)) return false;
  valuetype c;
  // Lets factor_inner() take comparisons inside parentheses. It is reset before ok is tested, so a
  // failure cannot leave it on.
  in_condition_ = true;
  bool ok = condition(c);
  in_condition_ = false;
  // Keeps a more precise message from the condition and supplies the general one only when there
  // is none.
  if (!ok) return has_message() ? false : fail("boolean expression expected", kErrControl);
  if (kind() != K::KwThen) return fail("Then expected", kErrControl);
  if (!need_next("Then expected", kErrControl)) return false;
  if (!statement()) return false;
  // Jump is the token after the branch. In `if a then b else c; d` the `if` points at `else`, and
  // `else` points at the `;`. Without an `else` the `if` points straight past the statement.
  if_node->Jump = node();
  if (kind() == K::KwElse) {
    TokenTypeEdit* else_node = node();
    if (!next()) return false;
    if (!statement()) return false;
    else_node->Jump = node();
  }
  return true;
}

bool Parser::while_statement() {
  TokenTypeEdit* while_node = node();
  if (!next()) return false;
  valuetype c;
  in_condition_ = true;
  bool ok = condition(c);
  in_condition_ = false;
  if (!ok) return false;
  if (kind() != K::KwDo) return fail("Do expected", kErrDo);
  if (!next()) return false;
  if (!statement()) return false;
  // The body has been read in full, so this is the first token after the loop.
  while_node->Jump = node();
  return true;
}

// Runs before the name is resolved, because one token of look-ahead cannot show whether an
// assignment follows. The caller passes has_index on to resolve_variable(), which checks it
// against the declaration.
bool Parser::statement_index(bool& has_index) {
  has_index = false;
  if (kind() != K::LBracket) return true;
  has_index = true;
  if (!next() || !integer_expression()) return false;
  if (kind() != K::RBracket) return fail("] expected", kErrName);
  return next();
}

bool Parser::integer_expression() {
  valuetype v;
  if (!simple_expression(v)) return false;
  // No rounding is offered: `a[2.5]` is refused, while `a[2.0]` passes because that literal
  // already counts as Integer.
  if (v.Type != kTypeInteger) return fail("integer expected", kErrName);
  return true;
}

// Entered with `!` current. On success n is the member name node, the current token, and score is
// the number the host returned; callers must use these and not their earlier values.
bool Parser::score_prefix(TokenTypeEdit*& n, std::int32_t& score) {
  n->Kind = K::ScoreRef;
  lower_ascii(n->Text);
  if (!params_.host) return fail("internal error - can not connect to score", kErrName);
  CompileRequest r{};
  // Points into the node's own Text, so that string must not change until the host has answered.
  r.Name = reinterpret_cast<std::intptr_t>(n->Text.c_str());
  ask_host(kInfoScoreByName, r, score);
  if (r.Value1 == 0) return fail("illegal score-name", kErrName);
  score = r.Value1;
  if (!expect_next(K::Ident, "CastMember-name expectet", kErrName)) return false;
  n = node();
  return true;
}

bool Parser::for_statement() {
  TokenTypeEdit* for_node = node();
  if (!expect_next(K::Ident, "identifier expected", kErrName)) return false;
  TokenTypeEdit* var = node();
  if (!next()) return false;
  bool has_index = false;
  if (!statement_index(has_index)) return false;
  if (kind() != K::Assign) return fail(":= expected", kErrName);
  if (!next()) return false;
  valuetype start;
  if (!simple_expression(start)) return false;
  valuetype target;
  // Resolved after the start value is parsed, so an error in that expression is reported before an
  // undeclared loop variable. Passing true selects the messages for an assignment target.
  if (!resolve_variable(var, has_index, true, target)) return false;
  if (!assignable(target.Type, start.Type)) return fail("Type mismatch", kErrTypeMismatch);
  if (kind() != K::KwTo && kind() != K::KwDownto) return fail("To or DownTo expected", kErrName);
  if (!next()) return false;
  valuetype limit;
  if (!simple_expression(limit)) return false;
  if (kind() != K::KwDo) return fail("Do expected", kErrName);
  if (!next()) return false;
  if (!statement()) return false;
  for_node->Jump = node();
  return true;
}

// Links the tokens so that each label leads to the next one to try. In `1, 2: a; 3: b; end` the
// node `1` jumps to `2`, `2` jumps to `3`, `3` jumps to `end`, and `case` itself jumps past `end`.
bool Parser::case_statement() {
  TokenTypeEdit* case_node = node();
  if (!need_next("expression expected", kErrControl)) return false;
  valuetype selector;
  if (!simple_expression(selector)) return has_message() ? false : fail("expression expected", kErrControl);
  if (kind() != K::KwOf) return fail("Of expected", kErrControl);
  if (!next()) return false;
  int branches = 0;
  for (;;) {
    if (kind() == K::KwEnd || kind() == K::KwElse) {
      // At least one branch must come before `else` or `end`.
      if (branches == 0) return fail("expression expected", kErrControl);
      break;
    }
    // One branch: label values joined by `,` or `..`, then `:`.
    for (;;) {
      if (kind() == K::Colon) return fail("expression expected", kErrControl);
      TokenTypeEdit* first = node();
      valuetype label;
      if (!simple_expression(label)) return false;
      // Types must be equal, except that an Integer label may stand in a Real case. A Char label
      // for a String selector is refused.
      if (label.Type != selector.Type && !(selector.Type == kTypeReal && label.Type == kTypeInteger))
        return fail("type mismatch", kErrControl);
      if (kind() == K::Comma || kind() == K::DotDot) {
        if (!need_next("expression or : expected", kErrControl)) return false;
        // The next label's first token. For a range such as `1..5` the node `1` points at `5` in
        // the same way.
        first->Jump = node();
        continue;
      }
      if (kind() != K::Colon) return fail(": expected", kErrControl);
      if (!need_next("statement expected", kErrControl)) return false;
      // A lone `;` is an empty branch. The semicolon is required after each branch, including the
      // last one before `else` or `end`.
      if (kind() != K::Semicolon && !statement()) return false;
      if (kind() != K::Semicolon) return fail("; expected", kErrControl);
      if (!need_next("expression or end expected", kErrControl)) return false;
      // Set after the `;` has been read, so the last label of a branch points at the next branch's
      // first label, or at `else` or `end`.
      first->Jump = node();
      break;
    }
    ++branches;
  }
  if (kind() == K::KwElse) {
    TokenTypeEdit* else_node = node();
    if (!next()) return false;
    if (kind() != K::Semicolon && !statement()) return false;
    if (kind() != K::Semicolon) return fail("; expected", kErrControl);
    if (!need_next("expression of end expected", kErrControl)) return false;
    else_node->Jump = node();
  }
  if (kind() != K::KwEnd) return fail("end expected", kErrControl);
  // Reads past `end`, so the jump below is the first token after the whole statement.
  if (!need_next("statement or end expected", kErrControl)) return false;
  case_node->Jump = node();
  return true;
}

bool Parser::try_statement() {
  TokenTypeEdit* try_node = node();
  if (!need_next("statement(s) expected", kErrControl)) return false;
  if (!statement()) return false;
  // Points at `except` when there is one, otherwise at the token after the protected statement.
  // Both parts are single statements, so several need `begin` and `end`, and no `end` closes the
  // `try` itself.
  try_node->Jump = node();
  if (kind() == K::KwExcept) {
    TokenTypeEdit* except_node = node();
    if (!next()) return false;
    if (!statement()) return false;
    except_node->Jump = node();
  }
  return true;
}

// ------------------------------------------------------- names and members

// cast [ integer , integer ] with `cast` current; leaves the token after `]`.
bool Parser::cast_index(NodeKind) {
  if (!expect_next(K::LBracket, "[ expectet", kErrName)) return false;
  // Both indexes may be full expressions, but each must have type Integer.
  if (!next() || !integer_expression()) return false;
  if (kind() != K::Comma) return fail(", expected", kErrName);
  if (!next() || !integer_expression()) return false;
  if (kind() != K::RBracket) return fail("] expected", kErrName);
  return next();
}

// A member bound by name at run time: `.` name ( := expression | ( args ) ).
bool Parser::member_statement() {
  if (kind() != K::Dot) return fail(". expected", kErrName);
  if (!expect_next(K::Ident, "property or method expectet", kErrName)) return false;
  node()->Kind = K::ObjMember;
  if (!need_next(":= or () expectet", kErrName)) return false;
  if (kind() == K::Assign) {
    if (!need_next("expression expected", kErrName)) return false;
    // The value's type is dropped: the member is looked up by name at run time, so there is no
    // declared type to check it against.
    valuetype v;
    return simple_expression(v);
  }
  if (kind() == K::LParen) {
    if (!member_arguments()) return false;
    return next();
  }
  return fail(":= or ( expectet", kErrName);
}

// `(` [ expression { , expression } ] `)` of any types; leaves `)` current.
bool Parser::member_arguments() {
  // An empty list is accepted, but a comma must be followed by another expression: `(1, )` fails
  // on the `)`.
  if (!need_next("Parameterlist or ) expectet", kErrName)) return false;
  if (kind() == K::RParen) return true;
  for (;;) {
    valuetype v;
    if (!simple_expression(v)) return false;
    if (kind() == K::RParen) return true;
    if (kind() != K::Comma) return fail(") or , expectet", kErrName);
    if (!need_next("Parameterlist or ) expectet", kErrName)) return false;
  }
}

// The token after the name and its optional index decides the form: `:=` is an assignment, `.` or
// `!` leads to a member, and anything else makes it a procedure call.
bool Parser::name_statement() {
  TokenTypeEdit* n = node();
  if (!next()) return false;
  bool has_index = false;
  if (!statement_index(has_index)) return false;
  if (kind() == K::Assign) {
    if (!next()) return false;
    valuetype e;
    if (!simple_expression(e)) return false;
    valuetype target;
    // The target is looked up after the right-hand side, so an unknown name inside the expression
    // is reported first.
    if (!resolve_variable(n, has_index, true, target)) return false;
    if (!assignable(target.Type, e.Type)) return fail("Type mismatch", kErrTypeMismatch);
    return true;
  }
  if (kind() != K::Dot && kind() != K::Bang) {
    n->Kind = K::ProcCall;
    bool ok = procedure_call(n);
    // The name is dropped once the call parser has used it, on failure as well.
    n->Text.clear();
    return ok;
  }
  std::int32_t score = params_.score;
  bool after_score = false;
  if (kind() == K::Bang) {
    if (!score_prefix(n, score)) return false;
    after_score = true;
    if (!expect_next(K::Dot, ". expectet", kErrName)) return false;
  }
  if (!params_.host) return fail("internal error - can not connect to score", kErrName);
  bool found = false;
  std::int32_t first = 0, second = 0;
  // A cast member takes precedence over a variable of the same name here. The variables are tried
  // only if the host finds nothing and no score was given.
  bind_cast_member(n, score, &found, &first, &second);
  if (found) return cast_member_statement(n, score);
  if (after_score) return fail("illegal castmember-name", kErrName);
  valuetype v;
  if (!resolve_variable(n, has_index, false, v)) return false;
  // Must be read before Kind changes, since GlobalVar is the only mark of where the name was
  // found.
  bool global = n->Kind == K::GlobalVar;
  if (v.Type == kTypeObject)
    n->Kind = global ? K::GlobalObjVar : K::LocalObjVar;
  else if (v.Type == kTypeOleObject)
    n->Kind = global ? K::GlobalOleVar : K::LocalOleVar;
  else
    return fail("CastMember or Object expected!", kErrName);
  return member_statement();
}

// After a bound cast member (its synthetic nodes in place), with `.`
// current: a property assignment or a method call.
bool Parser::cast_member_statement(TokenTypeEdit* cast, std::int32_t score) {
  // The two numbers are the synthetic Number nodes behind the CastRef.
  std::int32_t first = static_cast<std::int32_t>(cast->Next->Next->Value);
  // Two hops from the CastRef reach the first number and four the second, past `[` and `,`. This
  // depends on the exact node order that bind_cast_member() inserts.
  std::int32_t second = static_cast<std::int32_t>(cast->Next->Next->Next->Next->Value);
  if (!expect_next(K::Ident, "property or method expectet", kErrName)) return false;
  TokenTypeEdit* m = node();
  std::string name = m->Text;
  CompileRequest r{};
  r.Name = reinterpret_cast<std::intptr_t>(name.c_str());
  r.Value1 = first;
  r.Value2 = second;
  ask_host(kInfoPropertyId, r, score);
  bool is_method = false;
  std::uint8_t property_type = kTypeNone;
  // A property is tried first and a method only if that fails, so a property wins when both share
  // a name.
  if (r.Value1) {
    m->Kind = K::Property;
    m->Code = static_cast<std::int32_t>(r.Name);
    property_type = type_of_variant(r.Value2);
  } else {
    // A fresh request is needed because the host writes its answer into the same fields that
    // carried the question.
    CompileRequest q{};
    q.Name = reinterpret_cast<std::intptr_t>(name.c_str());
    q.Value1 = first;
    q.Value2 = second;
    ask_host(kInfoMethodId, q, score);
    if (!q.Value1) return fail("invalid property or method/event", kErrName);
    m->Kind = K::Method;
    m->Code = static_cast<std::int32_t>(q.Name);
    is_method = true;
  }
  if (!need_next(is_method ? ":= or ( expectet" : "method/event-name expectet!", kErrName)) return false;
  if (kind() == K::Assign) {
    if (is_method) return fail("cannot assign anything to a method/event", kErrName);
    if (!next()) return false;
    valuetype e;
    if (!simple_expression(e)) return false;
    // An unsettled property type is kTypeNone here and lets any value through.
    if (!assignable(property_type, e.Type)) return fail("Type mismatch", kErrTypeMismatch);
    return true;
  }
  // A property cannot stand alone as a statement, and a method needs its parentheses even without
  // arguments.
  if (!is_method) return fail("method/event-name expectet!", kErrName);
  if (kind() != K::LParen) return fail(":= or ( expectet", kErrName);
  return method_arguments(m);
}

// `(` with one argument per parameter letter the host reports, then `)`.
bool Parser::method_arguments(TokenTypeEdit* method) {
  std::int32_t paren = node()->StartPos;
  std::string letters;
  CompileRequest r{};
  // Here Name carries the method's id out and comes back as a pointer to the letters.
  r.Name = method->Code;
  ask_host(kInfoMethodParamLetters, r, params_.score);
  if (r.Value1 != 0 && r.Name != 0) {
    // Copy at once: the host may free its text on the release that follows.
    const char* text = reinterpret_cast<const char*>(r.Name);
    // Stops at the terminating zero or after 1024 letters, whichever comes first.
    for (std::size_t i = 0; i < 1024 && text[i]; ++i) letters.push_back(text[i]);
    ask_host(kInfoReleaseParamLetters, r, params_.score);
    send_hint(method_hint(letters), paren);
  }
  if (!next()) return false;
  // One argument per letter, checked in order: with "ir", `(5, 2.5)` passes and `(5, 2)` fails on
  // the second. When the host reports no letters the loop does nothing and only `()` is accepted.
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (i > 0) {
      if (kind() != K::Comma) return fail(", expectet", kErrName);
      if (!need_next("expression expectet", kErrName)) return false;
    }
    valuetype a;
    if (!simple_expression(a)) return false;
    if (!letter_accepts(letters[i], a.Type)) return fail("type mismatch", kErrName);
  }
  // Extra arguments end here: for the single letter "i", `(1, 2)` stops at the comma.
  if (kind() != K::RParen) return fail(") expectet", kErrName);
  return next();
}

}  // namespace zenprs
