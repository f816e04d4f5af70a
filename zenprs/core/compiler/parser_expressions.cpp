// Expressions in four levels (condition, simple expression, term, factor)
// with their compile-time types. Names are bound at the factor level: to a
// variable, then a cast member through the host, then a named constant.
#include <cmath>

#include "compiler/constants.h"
#include "compiler/parser.h"

namespace zenprs {

namespace {

using K = NodeKind;

// A kTypeNone value is not numeric, so a host property whose variant type was not settled cannot
// be multiplied or stand alone as a condition, though it can still be assigned.
bool numeric(std::uint8_t t) { return t == kTypeInteger || t == kTypeReal; }

// Comparison operands are compared after Integer -> Real and Char -> String.
std::uint8_t normalised(std::uint8_t t) {
  if (t == kTypeInteger) return kTypeReal;
  if (t == kTypeChar) return kTypeString;
  return t;
}

// Tested before term() is entered, so that a wrong token is reported as a missing expression here
// and not as a missing factor further down.
bool starts_factor(NodeKind k) {
  return k == K::Ident || k == K::Number || k == K::LParen || k == K::KwNot || k == K::StringLit ||
         k == K::CastRef || k == K::KwCallingCast;
}

}  // namespace

// Works on a trimmed, lower-case copy and leaves the node's Text alone, because name_factor()
// reads that Text again when no variable matches. Slot 0 means not found, and a local hides a
// global of the same name. Code and Kind are already written when the array check fails, so a
// false result does not mean an untouched node.
bool Parser::resolve_variable(TokenTypeEdit* n, bool has_index, bool target, valuetype& v) {
  std::string name = n->Text;
  lower_ascii(name);
  std::size_t b = name.find_first_not_of(" \t\r\n");
  name = b == std::string::npos ? std::string() : name.substr(b, name.find_last_not_of(" \t\r\n") - b + 1);
  bool global = false;
  std::int32_t slot = st_.locals.find(name);
  const valuetype* e = slot ? st_.locals.entry(slot) : nullptr;
  if (!slot) {
    slot = globals_.find(name);
    e = slot ? globals_.entry(slot) : nullptr;
    global = slot != 0;
  }
  if (!slot || !e)
    return fail("Identifier \"" + name + "\" not declared", target ? kErrNotDeclaredTarget : kErrNotDeclared);
  n->Code = slot;
  if (global) n->Kind = K::GlobalVar;
  const char* open = target ? "identifier \"" : "Identifier \"";
  std::int32_t num = target ? kErrTypeMismatch : kErrNotDeclaredTarget;
  // A Count of -1 marks a scalar. In an expression this mismatch gets 1021 and not 1030, which
  // matters to name_factor(): it goes on to cast members and constants after 1030 only, so an
  // array named without its index stops there.
  if (e->Count != -1 && !has_index) return fail(open + name + "\" is an array", num);
  if (e->Count == -1 && has_index) return fail(open + name + "\" is not an array", num);
  v.Type = e->Type;
  return true;
}

// At most one comparison is taken: in `a < b < c` the second `<` is left current for the caller. A
// comparison has type Integer whatever its operands were; without one, the value itself must be
// numeric.
bool Parser::condition(valuetype& v) {
  valuetype a;
  if (!simple_expression(a)) return false;
  if (kind() == K::RelOp) {
    if (!next()) return false;
    valuetype b;
    if (!simple_expression(b)) return false;
    if (normalised(a.Type) != normalised(b.Type)) return fail("Type mismatch", kErrTypeMismatch);
    v.Type = kTypeInteger;
    return true;
  }
  if (!numeric(a.Type)) return fail("Boolean expression expected", kErrBoolean);
  v.Type = a.Type;
  return true;
}

bool Parser::simple_expression(valuetype& v) {
  K k = kind();
  if (!starts_factor(k) && k != K::Plus && k != K::Minus) return fail("expression expected 2", kErrExpression);
  if (k == K::Plus || k == K::Minus) {
    // A signed leading term ends the simple expression.
    if (!next()) return false;
    if (!term(v)) return false;
    if (!numeric(v.Type)) return fail("Type mismatch", kErrTypeMismatch);
    return true;
  }
  if (!term(v)) return false;
  // The type of the whole is the type of its first term.
  const std::uint8_t left = v.Type;
  // The result type is never widened here: `1 + 2.5` is accepted and stays Integer, while `2.5 +
  // 1` is Real.
  while (kind() == K::Plus || kind() == K::Minus || kind() == K::KwOr) {
    K op = kind();
    if (!numeric(left) && op != K::Plus) return fail("Type mismatch", kErrTypeMismatch);
    if (!need_next("Expression expected 1", kErrExpression)) return false;
    valuetype right;
    if (!term(right)) return false;
    std::uint8_t r = right.Type;
    // An Integer on the right skips the tests below, so `'a' + 1` passes and keeps the type
    // String.
    if (r == kTypeInteger) continue;
    // Relies on the numeric order of the type constants: types above kTypeReal mix with each
    // other, and so do types below kTypeChar. Renumbering them changes which sums are accepted.
    bool alike = r == left || (left > kTypeReal && r > kTypeReal) || (left < kTypeChar && r < kTypeChar);
    if (!alike) return fail("Type mismatch", kErrTypeMismatch);
    if (r != kTypeReal && op != K::Plus) return fail("Type mismatch", kErrTypeMismatch);
  }
  return true;
}

bool Parser::term(valuetype& v) {
  if (!factor(v)) return false;
  while (kind() == K::MulOp) {
    // Read before next(), which replaces the current token.
    std::int32_t op = st_.scanner.current().Code;
    if (!numeric(v.Type)) return fail("Type mismatch", kErrTypeMismatch);
    if (!next()) return false;
    valuetype right;
    if (!factor(right)) return false;
    if (!numeric(right.Type)) return fail("Type mismatch", kErrTypeMismatch);
    // `6 / 2` is Real even though it divides evenly, `6 div 2` is Integer and `2 * 1.5` becomes
    // Real. `and` keeps the type of its left side.
    switch (op) {
      case kMulTimes:
        if (right.Type == kTypeReal) v.Type = kTypeReal;
        break;
      case kMulDivide:
        v.Type = kTypeReal;
        break;
      case kMulMod:
      case kMulDiv:
        if (v.Type != kTypeInteger || right.Type != kTypeInteger) return fail("Type mismatch", kErrTypeMismatch);
        break;
      default:  // and
        break;
    }
  }
  return true;
}

// depth_ is also raised by statement(), so nested statements and factors share one budget.
// factor_inner() is a separate method so that its many returns cannot skip the decrement.
bool Parser::factor(valuetype& v) {
  if (depth_ >= kMaxNesting) return fail("nesting too deep", kErrNesting);
  ++depth_;
  bool ok = factor_inner(v);
  --depth_;
  return ok;
}

bool Parser::factor_inner(valuetype& v) {
  v = valuetype{};
  switch (kind()) {
    case K::Number: {
      double value = st_.scanner.current().Value;
      // The value decides, not the spelling: 2.5 is Real, but 2.0 equals its truncation and is
      // Integer.
      v.Type = value != std::trunc(value) ? kTypeReal : kTypeInteger;
      return next();
    }
    case K::StringLit:
      v.Type = kTypeString;
      return next();
    case K::LParen: {
      if (!next()) return false;
      // Inside a condition, parentheses may hold a comparison, as in `(a > 1) and (b < 2)`. Each
      // group counts as Integer, which is what lets `and` accept it.
      if (in_condition_) {
        valuetype c;
        if (!condition(c)) return false;
        v.Type = kTypeInteger;
      } else if (!simple_expression(v)) {
        return false;
      }
      if (kind() != K::RParen) return fail(") expected", kErrParen);
      return next();
    }
    // Recurses through factor(), so each `not` uses a nesting level and binds tighter than `and`:
    // `not a and b` is `(not a) and b`.
    case K::KwNot:
      if (!next()) return false;
      return factor(v);
    case K::KwCallingCast:
      if (!next()) return false;
      return object_or_member(v);
    case K::CastRef:
      if (!cast_index(K::CastRef)) return false;
      return object_or_member(v);
    case K::Ident:
      return name_factor(v);
    default:
      return fail("Factor expected", kErrFactor);
  }
}

bool Parser::object_or_member(valuetype& v) {
  if (kind() != K::Dot) {
    v.Type = kTypeObject;
    return true;
  }
  if (!object_member()) return false;
  v.Type = kTypeInteger;
  return true;
}

bool Parser::name_factor(valuetype& v) {
  // Saved before next(), because node() is the tail of the token list and moves on with each read.
  TokenTypeEdit* n = node();
  if (!next()) return false;
  if (kind() == K::LParen) {
    n->Kind = K::FuncCall;
    bool ok = function_call(n, v);
    // Cleared only after the call parser has had the name.
    n->Text.clear();
    if (!ok) return false;
    if (kind() != K::RParen) return fail(") expected", kErrParen);
    return next();
  }
  bool has_index = false;
  if (kind() == K::LBracket) {
    has_index = true;
    valuetype ix;
    if (!next() || !simple_expression(ix)) return fail("expression expected 3", kErrParen);
    if (ix.Type != kTypeInteger) return fail("integer expected", kErrName);
    if (kind() != K::RBracket) return fail("] expected", kErrParen);
    if (!next()) return false;
  }
  if (kind() != K::Dot && kind() != K::Bang) {
    valuetype var;
    if (resolve_variable(n, has_index, false, var)) {
      v.Type = var.Type;
      return true;
    }
    // Only 1030 lets the search go on. The error must then be cleared, or its message would
    // outlive a name that turns out to be valid.
    if (st_.error.number != kErrNotDeclared) return false;
    st_.error.clear();
    // Not a variable: `me`, a cast member object, then a named constant.
    const std::string name = n->Text;
    std::int32_t object = 0;
    // `me` takes the module's Owner without asking the host; if Owner is 0 the name falls through
    // to the constants.
    if (name == "me")
      object = code_.Owner;
    else if (params_.score != 0)
      object = cast_member_object(name, params_.score);
    if (object) {
      n->Kind = K::CastObject;
      v.Type = kTypeObject;
      return true;
    }
    // The node is rewritten as a literal. The type comes from the table and not from the value, so
    // a Real constant of 2.0 stays Real although the literal 2.0 would be Integer.
    if (const valuetype* c = find_constant(st_.constants, name)) {
      switch (c->Type) {
        case kTypeInteger:
          n->Kind = K::Number;
          n->Value = c->IntValue;
          break;
        case kTypeReal:
          n->Kind = K::Number;
          n->Value = c->RealValue;
          break;
        default:
          n->Kind = K::StringLit;
          n->Text = c->StrValue;
          break;
      }
      v.Type = c->Type;
      return true;
    }
    return fail("variable, constant or CastMember expected!", kErrName);
  }
  std::int32_t score = params_.score;
  bool after_score = false;
  if (kind() == K::Bang) {
    // Moves n on to the member name and replaces score with the named score, so the lookups below
    // use both new values.
    if (!score_prefix(n, score)) return false;
    if (!need_next("END or . expectet", kErrName)) return false;
    after_score = true;
    if (kind() != K::Dot) {
      if (!cast_member_object(n->Text, score)) return fail("Invalid CastMember name", kErrName);
      n->Kind = K::CastObject;
      v.Type = kTypeObject;
      return true;
    }
  }
  return cast_member_factor(n, score, after_score, has_index, v);
}

// name `.` in an expression: a cast member's property, or a member of an
// Object or OLEObject variable.
bool Parser::cast_member_factor(TokenTypeEdit* n, std::int32_t score, bool after_score, bool has_index,
                                valuetype& v) {
  bool found = false;
  std::int32_t first = 0, second = 0;
  // With a `.` after the name the host is asked before the variables, the reverse of a bare name.
  // The result is carried by found, which stays false without a host.
  bind_cast_member(n, score, &found, &first, &second);
  if (found) {
    if (!expect_next(K::Ident, "property or method expectet", kErrName)) return false;
    TokenTypeEdit* p = node();
    std::string name = p->Text;
    // Name carries the text pointer out and the property's id back. Value1 goes out as the first
    // cast number and comes back as zero when there is no such property; Value2 comes back as the
    // variant type.
    CompileRequest r{};
    r.Name = reinterpret_cast<std::intptr_t>(name.c_str());
    r.Value1 = first;
    r.Value2 = second;
    ask_host(kInfoPropertyId, r, score);
    if (!r.Value1) return fail("invalid property", kErrName);
    p->Kind = K::Property;
    p->Code = static_cast<std::int32_t>(r.Name);
    v.Type = property_type_of_variant(r.Value2);
    return next();
  }
  if (after_score) return fail("illegal castmember-name", kErrName);
  valuetype var;
  if (!resolve_variable(n, has_index, false, var)) return false;
  // Read now, because the Kind that resolve_variable() set is overwritten below.
  bool global = n->Kind == K::GlobalVar;
  v.Type = kTypeNone;
  if (var.Type == kTypeObject) {
    n->Kind = global ? K::GlobalObjVar : K::LocalObjVar;
    return object_member();
  }
  if (var.Type == kTypeOleObject) {
    n->Kind = global ? K::GlobalOleVar : K::LocalOleVar;
    return ole_member();
  }
  return fail("CastMember or Object expected!", kErrName);
}

// Takes no argument list, unlike ole_member(), so a `(` after the name is left for the caller.
bool Parser::object_member() {
  if (kind() != K::Dot) return fail(". expected", kErrName);
  if (!expect_next(K::Ident, "property expectet", kErrName)) return false;
  node()->Kind = K::ObjMember;
  return next();
}

bool Parser::ole_member() {
  if (kind() != K::Dot) return fail(". expected", kErrName);
  if (!expect_next(K::Ident, "property or method expectet", kErrName)) return false;
  node()->Kind = K::ObjMember;
  // member_arguments() stops on `)`, so a further read is needed after it to leave the following
  // token current.
  if (!next()) return false;
  if (kind() == K::LParen) {
    if (!member_arguments()) return false;
    return next();
  }
  return true;
}

}  // namespace zenprs
