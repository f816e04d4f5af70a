// Reads statements of a code list into the decoded form. Each routine here
// follows the walk's reading of the same construct (interpreter.cpp) and
// gives up (-1) wherever the walk would meet anything but the regular
// shape the compiler makes: the walk then runs that statement itself.
#include <algorithm>

#include "engine/decoded.h"
#include "interp/operators.h"
#include "routines/routine_table.h"

namespace zenprs::engine {

namespace {

// Doubles as the failure result and as the index of a part that is absent, such as the second side
// of a condition without a relation or the `else` of a plain `if`.
constexpr std::int32_t kNone = -1;
// Statements and operands nested deeper than this are left to the walk: hot
// code is never this deep, and the decoder's own recursion stays small on
// a host thread's stack whatever a (possibly damaged) list holds.
constexpr int kMaxDecodeNesting = 200;
// Tested before each argument is read, so a call with 16 arguments decodes and one with 17 is
// walked.
constexpr std::size_t kMaxCallArguments = 16;

bool continues_sum(const TokenTypeEdit* n) {
  return n && (n->Kind == NodeKind::Plus || n->Kind == NodeKind::Minus || n->Kind == NodeKind::KwOr);
}

bool is(const TokenTypeEdit* n, NodeKind k) { return n && n->Kind == k; }

// Asked only of the first node of an unsigned expression; what follows a sign or an operator is
// sorted out by operand(), whose default case gives up in the same way.
bool starts_simple_expression(NodeKind k) {
  switch (k) {
    case NodeKind::Ident:
    case NodeKind::Number:
    case NodeKind::LParen:
    case NodeKind::KwNot:
    case NodeKind::StringLit:
    case NodeKind::FuncCall:
    case NodeKind::GlobalVar: return true;
    default: return false;  // member and automation operands are walked
  }
}

// The target of a jump the walk would accept: forward from `from`.
TokenTypeEdit* forward_jump(const TokenTypeEdit* from) {
  TokenTypeEdit* target = from ? from->Jump : nullptr;
  if (!target) return nullptr;
  for (const TokenTypeEdit* n = from->Next; n; n = n->Next)
    if (n == target) return target;
  return nullptr;
}

// A routine the decoded form can call with evaluated arguments.
const Routine* callable(std::int32_t number, bool statement) {
  const Routine* row = routine_by_number(number);
  if (!row || row->impl.empty() || row->impl.raw || (!statement && row->is_statement())) return nullptr;
  return row;
}

}  // namespace

// Recursive descent over the node list that appends to the tables of one DecodedCode. Each routine
// starts at a node and hands back where it stopped, and the caller checks that node. When a
// construct fails, records already added for its parts stay in the tables unreferenced, while
// inner statements that did decode remain findable by their own node.
class Decoder {
 public:
  explicit Decoder(DecodedCode& dc) : dc_(dc) {}

  std::int32_t statement(TokenTypeEdit* n, int level);

 private:
  // Expressions: the record, or kNone; `end` becomes the node after it and
  // `depth` the operand nesting the walk would use for it.
  std::int32_t simple(TokenTypeEdit* n, bool cond, int level, TokenTypeEdit*& end, int& depth);
  std::int32_t term(TokenTypeEdit* n, bool cond, int level, TokenTypeEdit*& end, int& depth);
  std::int32_t operand(TokenTypeEdit* n, bool cond, int level, TokenTypeEdit*& end, int& depth);
  bool condition(TokenTypeEdit* n, int level, Condition& c, TokenTypeEdit*& end, int& depth);
  // `(` args `)` after a routine node: the first argument's place in the
  // list and the count; `close` is the `)`.
  bool arguments(TokenTypeEdit* open, bool cond, int level, std::int32_t& first, std::int32_t& count,
                 TokenTypeEdit*& close, int& depth);

  // Operands have to be added before the record that uses them, since their pointers are looked up
  // here from the indexes.
  std::int32_t add(XRec x) {
    // A call's a and b place its arguments in the list: no records.
    bool call = x.op == XOp::Call;
    x.pa = call ? nullptr : dc_.expr_or_null(x.a);
    x.pb = call ? nullptr : dc_.expr_or_null(x.b);
    dc_.exprs_.push_back(x);
    return static_cast<std::int32_t>(dc_.exprs_.size() - 1);
  }
  // There is no check for kNone: every caller has to rule it out before indexing.
  const XRec& x(std::int32_t i) const { return dc_.exprs_[static_cast<std::size_t>(i)]; }
  // The result counts as numeric only when both sides do, so one operand that is not numeric
  // clears the flag for the whole chain above it.
  std::int32_t binary(XOp op, std::uint8_t code, std::int32_t a, std::int32_t b, TokenTypeEdit* at) {
    XRec r{op};
    r.code = code;
    r.a = a;
    r.b = b;
    r.at = at;
    r.numeric = x(a).numeric && x(b).numeric;
    return add(r);
  }

  // These take the record statement() has begun, fill it in and finish with keep(). Returning
  // kNone earlier leaves no statement record behind for `n`.
  std::int32_t assignment(TokenTypeEdit* n, int level, SRec& s);
  bool target(TokenTypeEdit*& p, int level, SRec& s, int& depth);
  std::int32_t compound(TokenTypeEdit* n, int level, SRec& s);
  std::int32_t if_statement(TokenTypeEdit* n, int level, SRec& s);
  std::int32_t while_statement(TokenTypeEdit* n, int level, SRec& s);
  std::int32_t for_statement(TokenTypeEdit* n, int level, SRec& s);
  std::int32_t case_statement(TokenTypeEdit* n, int level, SRec& s);
  std::int32_t call_statement(TokenTypeEdit* n, int level, SRec& s);
  // An absent statement needs nothing, which lets if_statement() take the maximum over both
  // branches without asking whether there is an `else`.
  std::int32_t need_of(std::int32_t stmt) const {
    return stmt == kNone ? 0 : dc_.stmts_[static_cast<std::size_t>(stmt)].need;
  }
  // Turns the indexes into pointers and stores a copy, so it must come last: a field changed in
  // `s` afterwards would not reach the table. Child statements are kept first and so have smaller
  // indexes than their parent.
  std::int32_t keep(SRec& s) {
    s.psub = dc_.expr_or_null(s.sub);
    s.pvalue = dc_.expr_or_null(s.value);
    s.plimit = dc_.expr_or_null(s.limit);
    s.pbody = dc_.stmt_or_null(s.body);
    s.pother = dc_.stmt_or_null(s.other);
    s.cond.pa = dc_.expr_or_null(s.cond.a);
    s.cond.pb = dc_.expr_or_null(s.cond.b);
    dc_.stmts_.push_back(s);
    return static_cast<std::int32_t>(dc_.stmts_.size() - 1);
  }

  DecodedCode& dc_;
};

// ---------------------------------------------------------------------------
// Expressions

std::int32_t Decoder::simple(TokenTypeEdit* n, bool cond, int level, TokenTypeEdit*& end, int& depth) {
  if (!n || level > kMaxDecodeNesting) return kNone;
  // The sign covers a whole product: `-a * b` becomes Negate(Mul(a, b)). `-a + b` is given up,
  // because the sum would go on after the signed term. A leading plus makes no record of its own.
  if (n->Kind == NodeKind::Plus || n->Kind == NodeKind::Minus) {
    // A leading sign takes one term; the walk reads nothing after it.
    std::int32_t t = term(n->Next, cond, level, end, depth);
    if (t == kNone || continues_sum(end)) return kNone;
    if (n->Kind == NodeKind::Plus) return t;
    XRec r{XOp::Negate};
    r.a = t;
    r.numeric = x(t).numeric;
    return add(r);
  }
  if (!starts_simple_expression(n->Kind)) return kNone;
  std::int32_t left = term(n, cond, level, end, depth);
  // Builds to the left, so `7 - 2 - 1` becomes Subtract(Subtract(7, 2), 1), which is 4. The
  // operator is read before term() moves `end` past the right side. Nesting is the larger of the
  // two sides, not their sum: `a + (b)` has depth 2.
  while (left != kNone && continues_sum(end)) {
    XOp op = end->Kind == NodeKind::Plus ? XOp::Add : end->Kind == NodeKind::Minus ? XOp::Subtract : XOp::Or;
    int d = 0;
    std::int32_t right = term(end->Next, cond, level, end, d);
    if (right == kNone) return kNone;
    depth = std::max(depth, d);
    left = binary(op, 0, left, right, end);
  }
  return left;
}

std::int32_t Decoder::term(TokenTypeEdit* n, bool cond, int level, TokenTypeEdit*& end, int& depth) {
  std::int32_t left = operand(n, cond, level, end, depth);
  while (left != kNone && is(end, NodeKind::MulOp)) {
    // The code is stored in one byte; without this test 256 would be narrowed to 0 and pass for
    // another operator.
    if (end->Code < 0 || end->Code > 255) return kNone;
    auto code = static_cast<std::uint8_t>(end->Code);
    int d = 0;
    std::int32_t right = operand(end->Next, cond, level, end, d);
    if (right == kNone) return kNone;
    depth = std::max(depth, d);
    left = binary(XOp::Mul, code, left, right, end);
  }
  return left;
}

// `level` counts inwards and bounds the decoder's recursion; `depth` is reported outwards as one
// more than whatever is nested inside. For `a[b[1]]` the literal gives 1, `b[1]` gives 2 and the
// whole operand 3.
std::int32_t Decoder::operand(TokenTypeEdit* n, bool cond, int level, TokenTypeEdit*& end, int& depth) {
  if (!n || level > kMaxDecodeNesting) return kNone;
  depth = 1;
  int inner = 0;
  switch (n->Kind) {
    case NodeKind::Ident:
    case NodeKind::GlobalVar: {
      XRec r{XOp::Var};
      r.global = n->Kind == NodeKind::GlobalVar;
      r.slot = n->Code;
      r.numeric = true;
      if (is(n->Next, NodeKind::LBracket)) {
        TokenTypeEdit* close = nullptr;
        // `cond` is handed on into the subscript, so parentheses there are read by the same rule
        // as in the surrounding expression.
        r.a = simple(n->Next->Next, cond, level + 1, close, inner);
        if (r.a == kNone || !is(close, NodeKind::RBracket)) return kNone;
        r.op = XOp::Element;
        r.numeric = x(r.a).numeric;
        r.at2 = close;
        end = close->Next;
      } else {
        end = n->Next;
      }
      // This is the node after the operand, not the variable's own node; for an element, `at2`
      // keeps the closing bracket as well.
      r.at = end;
      depth += inner;
      return add(r);
    }
    case NodeKind::Number: {
      XRec r{XOp::Number};
      r.number = n->Value;
      r.kind = interp::number_literal_kind(n->Value);
      r.numeric = true;
      end = n->Next;
      return add(r);
    }
    case NodeKind::StringLit: {
      XRec r{XOp::String};
      // Points into the node instead of copying the text, so the node list has to outlive the
      // record.
      r.text = &n->Text;
      r.at = n;
      end = n->Next;
      return add(r);
    }
    case NodeKind::LParen: {
      XRec r{XOp::Paren};
      TokenTypeEdit* close = nullptr;
      // Inside a condition, parentheses may hold a whole relation, as in `(a = 1)`, and become
      // CondParen with both sides and the relation code. Elsewhere they may hold only a simple
      // expression, and a relation in them fails the check for `)`.
      if (cond) {
        Condition c;
        if (!condition(n->Next, level + 1, c, close, inner)) return kNone;
        r.op = XOp::CondParen;
        r.a = c.a;
        r.b = c.b;
        r.code = c.rel;
        // The test for kNone must come first, as x() cannot be asked for a missing right side.
        r.numeric = x(c.a).numeric && (c.b == kNone || x(c.b).numeric);
      } else {
        r.a = simple(n->Next, cond, level + 1, close, inner);
        if (r.a == kNone) return kNone;
        r.numeric = x(r.a).numeric;
      }
      if (!is(close, NodeKind::RParen)) return kNone;
      end = close->Next;
      depth += inner;
      return add(r);
    }
    case NodeKind::KwNot: {
      XRec r{XOp::Not};
      // `not` takes a single operand, so `not a + b` reads as `(not a) + b`. Each further `not`
      // raises the level, which bounds a long run of them.
      r.a = operand(n->Next, cond, level + 1, end, inner);
      if (r.a == kNone) return kNone;
      r.numeric = x(r.a).numeric;
      depth += inner;
      return add(r);
    }
    case NodeKind::FuncCall: {
      XRec r{XOp::Call};
      r.routine = callable(n->Code, false);
      std::int32_t first = 0, count = 0;
      TokenTypeEdit* close = nullptr;
      // The parentheses are required even without arguments, since arguments() refuses anything
      // but `(` here.
      if (!r.routine || !arguments(n->Next, cond, level + 1, first, count, close, inner)) return kNone;
      r.a = first;
      r.b = count;
      r.at = close;
      end = close->Next;
      depth += inner;
      return add(r);
    }
    default: return kNone;
  }
}

// Reads one simple expression and at most one relation with its right side. `end` is left at
// whatever follows, and the caller checks that it is the `then`, `do` or `)` it expects.
bool Decoder::condition(TokenTypeEdit* n, int level, Condition& c, TokenTypeEdit*& end, int& depth) {
  c.a = simple(n, true, level, end, depth);
  if (c.a == kNone) return false;
  if (is(end, NodeKind::RelOp)) {
    if (end->Code < 0 || end->Code > 255) return false;
    c.rel = static_cast<std::uint8_t>(end->Code);
    int d = 0;
    c.b = simple(end->Next, true, level, end, d);
    if (c.b == kNone) return false;
    depth = std::max(depth, d);
  }
  return true;
}

bool Decoder::arguments(TokenTypeEdit* open, bool cond, int level, std::int32_t& first,
                        std::int32_t& count, TokenTypeEdit*& close, int& depth) {
  if (!is(open, NodeKind::LParen)) return false;
  // Collected here first because a nested call appends its own arguments to the shared list while
  // being read. Starting from an empty list, `f(1, g(2, 3))` puts g's two at places 0 and 1, then
  // f's two at 2 and 3, so each call's arguments stay adjacent.
  std::vector<std::int32_t> args;
  TokenTypeEdit* p = open->Next;
  // For `()` the loop is skipped and this already is the closing parenthesis tested below.
  close = p;
  if (!is(p, NodeKind::RParen)) {
    for (;;) {
      if (args.size() == kMaxCallArguments) return false;
      int d = 0;
      std::int32_t a = simple(p, cond, level, close, d);
      if (a == kNone) return false;
      depth = std::max(depth, d);
      args.push_back(a);
      if (!is(close, NodeKind::Comma)) break;
      p = close->Next;
    }
  }
  if (!is(close, NodeKind::RParen)) return false;
  first = static_cast<std::int32_t>(dc_.lists_.size());
  count = static_cast<std::int32_t>(args.size());
  for (std::int32_t a : args) dc_.lists_.push_back(a);
  return true;
}

// ---------------------------------------------------------------------------
// Statements

std::int32_t Decoder::statement(TokenTypeEdit* n, int level) {
  if (!n || level > kMaxDecodeNesting) return kNone;
  if (const std::int32_t* known = dc_.find(n)) return *known;
  // Entering the node before its parts are read also ends the recursion should the same node be
  // reached again from inside itself.
  dc_.remember(n, kNone);  // until decoded; also what a failure leaves
  SRec s{};
  s.op = SOp::Empty;
  s.node = n;
  s.end = n;
  std::int32_t made = kNone;
  switch (n->Kind) {
    case NodeKind::Ident:
    case NodeKind::GlobalVar: made = assignment(n, level, s); break;
    case NodeKind::KwBegin: made = compound(n, level, s); break;
    case NodeKind::KwIf: made = if_statement(n, level, s); break;
    case NodeKind::KwWhile: made = while_statement(n, level, s); break;
    case NodeKind::KwFor: made = for_statement(n, level, s); break;
    case NodeKind::KwCase: made = case_statement(n, level, s); break;
    case NodeKind::ProcCall: made = call_statement(n, level, s); break;
    case NodeKind::KwTry:
    case NodeKind::CastRef:
    case NodeKind::KwCallingCast:
    case NodeKind::ScoreRef:
    case NodeKind::LocalObjVar:
    case NodeKind::GlobalObjVar:
    case NodeKind::LocalOleVar:
    case NodeKind::GlobalOleVar: break;  // walked
    default: made = keep(s); break;       // the empty statement: nothing consumed
  }
  if (made != kNone) dc_.remember(n, made);
  return made;
}

// The optional `[subscript]` after an assigned variable; true when `p` is
// then at the `:=`.
bool Decoder::target(TokenTypeEdit*& p, int level, SRec& s, int& depth) {
  if (is(p, NodeKind::LBracket)) {
    s.sub = simple(p->Next, false, level + 1, p, depth);
    if (s.sub == kNone || !is(p, NodeKind::RBracket)) return false;
    s.sub_end = p;
    p = p->Next;
  }
  return is(p, NodeKind::Assign);
}

std::int32_t Decoder::assignment(TokenTypeEdit* n, int level, SRec& s) {
  s.op = SOp::Assign;
  s.global = n->Kind == NodeKind::GlobalVar;
  s.slot = n->Code;
  TokenTypeEdit* p = n->Next;
  int depth = 0, d = 0;
  if (!target(p, level, s, depth)) return kNone;
  s.value = simple(p->Next, false, level + 1, s.value_end, d);
  if (s.value == kNone) return kNone;
  s.end = s.value_end;
  // The subscript and the value each count from their own start, so the larger decides: `x[i] :=
  // (y)` has depths 1 and 2 and needs 3.
  s.need = 1 + std::max(depth, d);
  const XRec& v = x(s.value);
  // Picks out a plain variable stepped by a literal: `i := i + 1` gives step 1 and value 1, `i :=
  // i - 2` gives step -1 and value 2. `i := 1 + i` does not match, nor does `i := i + 1 + 1`,
  // whose left side is itself an Add.
  if (s.sub == kNone && (v.op == XOp::Add || v.op == XOp::Subtract) && v.pa->op == XOp::Var &&
      v.pa->slot == s.slot && v.pa->global == s.global && v.pb->op == XOp::Number) {
    s.step = v.op == XOp::Add ? 1 : -1;
    s.step_value = v.pb->number;
  }
  return keep(s);
}

// Children are read in turn, each from where the previous one ended plus a semicolon. `begin end`
// and a semicolon before `end` both work because the `end` node itself decodes as an empty
// statement that consumes nothing. A single child that fails makes the whole block fail.
std::int32_t Decoder::compound(TokenTypeEdit* n, int level, SRec& s) {
  s.op = SOp::Compound;
  std::vector<std::int32_t> children;
  TokenTypeEdit* p = n->Next;
  std::int32_t need = 0;
  for (;;) {
    std::int32_t c = statement(p, level + 1);
    if (c == kNone) return kNone;
    children.push_back(c);
    need = std::max(need, need_of(c));
    p = dc_.stmts_[static_cast<std::size_t>(c)].end;
    if (!is(p, NodeKind::Semicolon)) break;
    p = p->Next;
  }
  if (!is(p, NodeKind::KwEnd)) return kNone;
  for (std::int32_t c : children) s.children.push_back(dc_.stmt_or_null(c));
  s.end = p->Next;
  // The children run one after another, so only the deepest counts, plus one for the block.
  s.need = 1 + need;
  return keep(s);
}

std::int32_t Decoder::if_statement(TokenTypeEdit* n, int level, SRec& s) {
  s.op = SOp::If;
  TokenTypeEdit* then_node = nullptr;
  int depth = 0;
  if (!condition(n->Next, level + 1, s.cond, then_node, depth) || !is(then_node, NodeKind::KwThen))
    return kNone;
  s.body = statement(then_node->Next, level + 1);
  TokenTypeEdit* skip = forward_jump(n);
  if (s.body == kNone || !skip) return kNone;
  // Both ways must leave the walk on the same node.
  TokenTypeEdit* after_then = dc_.stmts_[static_cast<std::size_t>(s.body)].end;
  // In `if c then A else B; S` the then part ends at `else`, whose jump leads to the `;`, while
  // the jump of `if` leads to `else` and B ends at that same `;`. Without an `else`, the jump of
  // `if` must land exactly where the then part ends.
  if (is(after_then, NodeKind::KwElse)) {
    after_then = forward_jump(after_then);
    if (!after_then) return kNone;
  }
  TokenTypeEdit* after_else = skip;
  if (is(skip, NodeKind::KwElse)) {
    s.other = statement(skip->Next, level + 1);
    if (s.other == kNone) return kNone;
    after_else = dc_.stmts_[static_cast<std::size_t>(s.other)].end;
  }
  if (after_then != after_else) return kNone;
  s.end = after_then;
  s.need = 1 + std::max({depth, need_of(s.body), need_of(s.other)});
  return keep(s);
}

std::int32_t Decoder::while_statement(TokenTypeEdit* n, int level, SRec& s) {
  s.op = SOp::While;
  TokenTypeEdit* do_node = nullptr;
  int depth = 0;
  if (!condition(n->Next, level + 1, s.cond, do_node, depth) || !is(do_node, NodeKind::KwDo))
    return kNone;
  s.body = statement(do_node->Next, level + 1);
  // The end comes from the jump alone; where the body ends is not compared with it, unlike in
  // for_statement().
  s.end = forward_jump(n);
  if (s.body == kNone || !s.end) return kNone;
  s.need = 1 + std::max(depth, need_of(s.body));
  return keep(s);
}

std::int32_t Decoder::for_statement(TokenTypeEdit* n, int level, SRec& s) {
  s.op = SOp::For;
  TokenTypeEdit* var = n->Next;
  if (!var || (var->Kind != NodeKind::Ident && var->Kind != NodeKind::GlobalVar)) return kNone;
  s.global = var->Kind == NodeKind::GlobalVar;
  s.slot = var->Code;
  TokenTypeEdit* p = var->Next;
  int depth = 0, d = 0;
  if (!target(p, level, s, depth)) return kNone;
  s.value = simple(p->Next, false, level + 1, s.value_end, d);
  depth = std::max(depth, d);
  if (s.value == kNone || !(is(s.value_end, NodeKind::KwTo) || is(s.value_end, NodeKind::KwDownto)))
    return kNone;
  s.down = s.value_end->Kind == NodeKind::KwDownto;
  s.limit_node = s.value_end->Next;
  s.limit = simple(s.limit_node, false, level + 1, s.limit_end, d);
  depth = std::max(depth, d);
  // A missing limit node is caught here too, as simple() fails on null; the lines below may
  // therefore dereference it.
  if (s.limit == kNone || !is(s.limit_end, NodeKind::KwDo)) return kNone;
  // True only for a single number node directly before `do`; `-5` or `(5)` stays an ordinary
  // expression. `limit_value` is copied in any case and means the limit only when this flag is
  // set.
  s.literal_limit = s.limit_node->Kind == NodeKind::Number && s.limit_node->Next == s.limit_end;
  s.limit_value = s.limit_node->Value;
  s.body = statement(s.limit_end->Next, level + 1);
  if (s.body == kNone) return kNone;
  s.body_end = dc_.stmts_[static_cast<std::size_t>(s.body)].end;
  // A loop that runs ends after its body, one that does not at the jump.
  s.end = forward_jump(n);
  if (!s.end || s.end != s.body_end) return kNone;
  s.need = 1 + std::max(depth, need_of(s.body));
  return keep(s);
}

// Each round reads one label value or range together with its body, then follows the jump of the
// label's node to the next one. The jumps only lead forward, so the loop ends at `else`, at `end`
// or by giving up.
std::int32_t Decoder::case_statement(TokenTypeEdit* n, int level, SRec& s) {
  s.op = SOp::Case;
  TokenTypeEdit* p = nullptr;
  int depth = 0, d = 0;
  s.value = simple(n->Next, false, level + 1, p, depth);
  s.end = forward_jump(n);
  if (s.value == kNone || !is(p, NodeKind::KwOf) || !s.end) return kNone;
  std::int32_t need = 0;
  std::vector<CaseLabel> labels;
  p = p->Next;
  for (;;) {
    if (!p) return kNone;
    if (p->Kind == NodeKind::KwElse) {
      s.body = statement(p->Next, level + 1);
      if (s.body == kNone) return kNone;
      need = std::max(need, need_of(s.body));
      break;
    }
    if (p->Kind == NodeKind::KwEnd) {
      // The `end` has to stand directly before the target of the `case` node's own jump, so that a
      // match and a miss continue at the same place.
      if (p->Next != s.end) return kNone;
      break;
    }
    CaseLabel l;
    TokenTypeEdit* value_node = p;
    TokenTypeEdit* after = nullptr;
    l.lo = simple(p, false, level + 1, after, d);
    if (l.lo == kNone) return kNone;
    depth = std::max(depth, d);
    if (is(after, NodeKind::DotDot)) {
      // For a range the jump to follow is the one on the upper bound's node, not on the lower
      // one's.
      value_node = after->Next;
      l.hi = simple(value_node, false, level + 1, after, d);
      if (l.hi == kNone) return kNone;
      depth = std::max(depth, d);
    }
    l.plo = dc_.expr_or_null(l.lo);
    l.phi = dc_.expr_or_null(l.hi);
    l.pbody = nullptr;  // set below
    // `3` and `1..5` qualify, while `-1` decodes to Negate and does not. `low` and `high` mean
    // something only for literal labels, and a single label leaves `high` at 0, so `hi` is what
    // tells a range from a single value.
    l.literal = x(l.lo).op == XOp::Number && (l.hi == kNone || x(l.hi).op == XOp::Number);
    l.low = x(l.lo).number;
    l.high = l.hi == kNone ? 0 : x(l.hi).number;
    // Skips over the other labels of a list such as `1, 3..5:` to the body they share. The later
    // labels find the same colon, and statement() then returns the record already made.
    TokenTypeEdit* colon = after;
    while (colon && colon->Kind != NodeKind::Colon) colon = colon->Next;
    if (!colon) return kNone;
    l.body = statement(colon->Next, level + 1);
    if (l.body == kNone) return kNone;
    l.pbody = dc_.stmt_or_null(l.body);
    need = std::max(need, need_of(l.body));
    labels.push_back(l);
    p = forward_jump(value_node);
  }
  s.labels = labels;
  // Also true when there are no labels at all.
  s.literal_labels = std::all_of(labels.begin(), labels.end(), [](const CaseLabel& l) { return l.literal; });
  s.need = 1 + std::max(depth, need);
  return keep(s);
}

// Accepts functions as well as statement routines. `value_end` is the closing parenthesis, and a
// call without arguments needs 1.
std::int32_t Decoder::call_statement(TokenTypeEdit* n, int level, SRec& s) {
  s.op = SOp::Call;
  s.routine = callable(n->Code, true);
  int depth = 0;
  if (!s.routine || !arguments(n->Next, false, level + 1, s.first, s.count, s.value_end, depth))
    return kNone;
  s.end = s.value_end->Next;
  s.need = 1 + depth;
  return keep(s);
}

// ---------------------------------------------------------------------------
// The statement table

std::size_t DecodedCode::hash(const TokenTypeEdit* n) {
  auto k = reinterpret_cast<std::uintptr_t>(n);
  // The product is formed before the shift by 16, so the index comes from its middle bits. The low
  // four address bits take no part; nodes differing only there collide and are told apart by
  // probing.
  return static_cast<std::size_t>((k >> 4) * 0x9E3779B97F4A7C15ull >> 16);
}

// Null means the node was never tried, while a pointer to kNone means it was tried and failed. The
// pointer holds only until the next remember(), which may rebuild the table, so callers copy the
// value at once. Probing ends because at least half of the slots stay free.
const std::int32_t* DecodedCode::find(const TokenTypeEdit* n) const {
  if (table_.empty()) return nullptr;
  std::size_t mask = table_.size() - 1;
  for (std::size_t i = hash(n) & mask;; i = (i + 1) & mask) {
    if (table_[i].key == n) return &table_[i].value;
    if (!table_[i].key) return nullptr;
  }
}

void DecodedCode::remember(const TokenTypeEdit* n, std::int32_t value) {
  // Keeps the table at most half full: 64 slots take 32 keys and the next call doubles them to
  // 128, even if it only overwrites a value. Sizes stay powers of two, as the mask requires. The
  // nested calls do not grow the table again, since it has just doubled.
  if ((used_ + 1) * 2 > table_.size()) {
    std::vector<Slot> old;
    old.swap(table_);
    table_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    used_ = 0;
    for (const Slot& s : old)
      if (s.key) remember(s.key, s.value);
  }
  std::size_t mask = table_.size() - 1;
  for (std::size_t i = hash(n) & mask;; i = (i + 1) & mask) {
    if (table_[i].key == n) {
      table_[i].value = value;
      return;
    }
    // A null key marks a free slot, so a null node must not be entered; statement() returns before
    // it gets here with one.
    if (!table_[i].key) {
      table_[i] = Slot{n, value};
      ++used_;
      return;
    }
  }
}

// The way in from outside: decodes on first request, starting at nesting level 0, and answers from
// the table afterwards. kNone tells the caller to let the walk run this statement.
std::int32_t DecodedCode::statement_at(TokenTypeEdit* n) {
  if (const std::int32_t* known = find(n)) return *known;
  return Decoder(*this).statement(n, 0);
}

}  // namespace zenprs::engine
