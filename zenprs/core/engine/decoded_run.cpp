// Runs statements of the decoded form. Each routine does what the walk
// does for the same construct, in the same order, with the same value
// records; numbers take a short way where the walk's result would be the
// same number and kind. Before anything that can fail, the walk's node is
// made current, so a failure reports the position the walk would report.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "builtins/builtins.h"
#include "engine/argument_block.h"
#include "engine/decoded.h"
#include "engine/interpreter.h"
#include "interp/operators.h"
#include "library.h"
#include "routines/routine_table.h"

namespace zenprs::engine {

using interp::ValueKind;

namespace {

// Nesting the decoded run keeps in hand below the walk's limit.
constexpr int kDepthMargin = 8;

// Kinds whose value can be taken from the number field alone. Text and Empty are left out, which
// sends them to the full value records.
bool number_kind(ValueKind k) {
  return k == ValueKind::Integer || k == ValueKind::Real || k == ValueKind::Object;
}

// The 64-bit truncation the operators use, when it cannot fail.
bool fits_int64(double t) { return t >= -9223372036854775808.0 && t < 9223372036854775808.0; }

}  // namespace

// Runs one decoded statement together with everything nested in it. Expressions have two ways:
// number() computes on bare doubles and returns false when it cannot, and full() then does the
// work on TValue records. The two must agree on result, kind and error, because which one runs
// depends only on the operands.
struct DecodedRun {
  DecodedRun(TInterpret& i, const DecodedCode& d) : in(i), dc(d) {
    // Locals are declared before any statement runs and only this run
    // declares them, so their table and count stay put while it runs.
    local_base = in.locals.begin();
    // The bound is worked out in 64 bits so that adding 1 to the count cannot overflow. With 3
    // locals and 10 records the highest index is 4; with only 4 records it is 3.
    std::int64_t last = std::int64_t{in.local_count} + 1;
    local_last = std::min<std::int64_t>(last, std::int64_t{in.locals.records()} - 1);
  }

  TInterpret& in;
  const DecodedCode& dc;
  TValue* local_base;
  std::int64_t local_last;  // highest record SlotTable::at hands out (-1: none)

  // The walk's node at a failure.
  void at(TokenTypeEdit* n) { in.cur_ = n; }

  SlotTable& table(bool global) { return global ? in.object->globals : in.locals; }
  std::int32_t count(bool global) { return global ? in.object->globalCount : in.local_count; }
  // Record `index` when SlotTable::at would hand it out, else null.
  TValue* record(bool global, std::int64_t index) {
    // Locals use the bounds cached by the constructor, while the bounds of globals are read again
    // for each access. A null result is not yet an error: the caller repeats the access through
    // one of the fail routines, which raises it.
    if (!global) return index >= 0 && index <= local_last ? local_base + index : nullptr;
    SlotTable& t = table(global);
    if (index < 0 || index > std::int64_t{count(global)} + 1 || index >= t.records()) return nullptr;
    return t.begin() + index;
  }

  // ---- numbers ----

  std::int64_t truncate(double x, TokenTypeEdit* where) {
    // Rounds toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN fails both comparisons in
    // fits_int64 and so takes the failing way, as does 2^63, which an int64 cannot hold.
    double t = std::trunc(x);
    if (!fits_int64(t)) fail_truncate(x, where);
    return static_cast<std::int64_t>(t);
  }

  // The failures, out of the way of the fast paths; each raises what the
  // walk raises there.
  [[noreturn, gnu::noinline, gnu::cold]] void fail_truncate(double x, TokenTypeEdit* where) {
    at(where);
    // The operators' own truncation is run on the same value so that it raises its own error. The
    // throw below it keeps the promise of noreturn.
    interp::truncate_to_int64(x);
    throw std::logic_error("unreachable");
  }
  [[noreturn, gnu::noinline, gnu::cold]] void fail_load(const XRec& e, std::int64_t index, bool element) {
    // The node is set first and the access then repeated through the interpreter's load, which
    // raises the error for this slot or element.
    at(e.at);
    TValue scratch;
    if (element)
      in.load(scratch, e.slot, e.global, index);
    else
      in.load(scratch, e.slot, e.global);
    throw std::logic_error("unreachable");
  }
  [[noreturn, gnu::noinline, gnu::cold]] void fail_divide(const XRec& e, double left) {
    at(e.at);
    TValue l, r;
    l.number = left;
    interp::divide_values(l, r);
    throw std::logic_error("unreachable");
  }
  [[noreturn, gnu::noinline, gnu::cold]] void fail_zero(const XRec& e) {
    at(e.at);
    interp::raise_other_error("Division by zero");
  }
  [[noreturn, gnu::noinline, gnu::cold]] void fail_store(const SRec& s, std::int64_t index) {
    at(s.value_end);
    // The plain slot is checked before the element, so when both are out of range the error is the
    // one for the slot.
    table(s.global).at(s.slot, count(s.global));
    table(s.global).at(interp::element_slot(s.slot, index), count(s.global));
    throw std::logic_error("unreachable");
  }

  // A variable or literal read in place; anything else through number().
  [[gnu::always_inline]] bool variable(const XRec& e, double& n, ValueKind& k) {
    const TValue* r = record(e.global, e.slot);
    if (!r) fail_load(e, 0, false);
    // A variable that holds text is no error here. False sends the caller to the full records, and
    // n and k have not been touched.
    if (!number_kind(r->kind)) return false;
    n = r->number;
    k = r->kind;
    return true;
  }

  // Handles the commonest operands without a recursive call. leaf() and number() call each other,
  // but this ends: number() hands variables and elements over to leaf(), and leaf() passes
  // number() only the other operators or a subscript.
  [[gnu::always_inline]] bool leaf(const XRec& e, double& n, ValueKind& k) {
    if (e.op == XOp::Number) {
      n = e.number;
      k = e.kind;
      return true;
    }
    if (e.op == XOp::Var) return variable(e, n, k);
    if (e.op == XOp::Element && e.pa->op == XOp::Var) {
      // An array element with a variable as subscript (its own leaf).
      double x;
      ValueKind unused;
      // For a[i] the subscript is read straight from its slot. If i holds text the whole element
      // is refused, and the full way converts it.
      return variable(*e.pa, x, unused) && element_at(e, x, n, k);
    }
    if (e.op == XOp::Element) return element(e, n, k);
    return number(e, n, k);
  }

  bool element(const XRec& e, double& n, ValueKind& k) {
    double x;
    ValueKind unused;
    return number(*e.pa, x, unused) && element_at(e, x, n, k);
  }

  // The element of array `e` at subscript value `x`, when it is a number.
  bool element_at(const XRec& e, double x, double& n, ValueKind& k) {
    // A subscript that cannot be truncated is reported at the closing bracket, and an element out
    // of range at e.at.
    std::int64_t index = truncate(x, e.at2);
    const TValue* element = record(e.global, interp::element_slot(e.slot, index));
    const TValue* first = record(e.global, e.slot);
    if (!element || !first) fail_load(e, index, true);
    // The kind is that of the array's first record while the number is the element's own, so both
    // records must be within range.
    if (!number_kind(first->kind)) return false;
    n = element->number;
    k = first->kind;
    return true;
  }

  // Expression i as a number and kind, as the walk would compute it; false
  // (with nothing changed anywhere) when it needs the full value records.
  bool number(const XRec& e, double& n, ValueKind& k) {
    // The flag rules out text and calls in advance. That is why giving up halfway does no harm:
    // nothing read so far had a side effect, so the full way can evaluate the expression again
    // from the start.
    if (!e.numeric) return false;
    switch (e.op) {
      case XOp::Number:
        n = e.number;
        k = e.kind;
        return true;
      case XOp::Var: return leaf(e, n, k);
      case XOp::Element: return leaf(e, n, k);
      case XOp::Paren: return number(*e.pa, n, k);
      case XOp::CondParen: {
        bool truth;
        if (!number_condition(e.pa, e.pb, e.code, truth)) return false;
        n = truth ? interp::kTrue : interp::kFalse;
        k = ValueKind::Real;
        return true;
      }
      case XOp::Not:
        if (!number(*e.pa, n, k)) return false;
        // not 5 gives 0 and not 0 gives 1, with the kind kept. An Object passes through unchanged.
        if (k == ValueKind::Integer || k == ValueKind::Real) n = n != 0 ? 0 : 1;
        return true;
      case XOp::Negate:
        if (!number(*e.pa, n, k)) return false;
        n = -n;
        return true;
      case XOp::Add:
      case XOp::Subtract:
      case XOp::Or:
      case XOp::Mul: {
        double y;
        ValueKind ky;
        // The left operand is read completely before the right, so when both would fail the error
        // reported is the left one's.
        if (!leaf(*e.pa, n, k)) return false;
        // An Object on the left of + joins texts.
        if (e.op == XOp::Add && k == ValueKind::Object) return false;
        if (!leaf(*e.pb, y, ky)) return false;
        // The right operand's kind is dropped: the result keeps the left one's. An Integer 1 plus
        // a Real 2.5 is therefore 3.5 with kind Integer.
        return binary(e, n, k, y);
      }
      default: return false;
    }
  }

  bool binary(const XRec& e, double& n, ValueKind& k, double y) {
    switch (e.op) {
      case XOp::Add: n += y; return true;
      case XOp::Subtract: n -= y; return true;
      // Both sides are cut to whole numbers first, so 6.9 or 1 is 6 | 1 = 7.
      case XOp::Or: n = static_cast<double>(truncate(n, e.at) | truncate(y, e.at)); return true;
      default: break;
    }
    switch (e.code) {
      case interp::kMulTimes: n *= y; return true;
      case interp::kMulDivide:
        // Zero has to be caught here because division of doubles would quietly yield infinity or
        // NaN. The test also holds for negative zero.
        if (y == 0) fail_divide(e, n);
        n /= y;
        // Division is the one operator here that changes the kind: 6 / 3 is 2 as a Real.
        k = ValueKind::Real;
        return true;
      case interp::kMulMod:
      case interp::kMulDiv:
      case interp::kMulAnd: {
        // mod, div and and work on truncated operands: 7.9 mod 2.9 is 7 mod 2 = 1.
        std::int64_t a = truncate(n, e.at);
        std::int64_t b = truncate(y, e.at);
        if (e.code == interp::kMulAnd) {
          n = static_cast<double>(a & b);
          return true;
        }
        // This check comes after the case for and, where a right side of zero is valid.
        if (b == 0) fail_zero(e);
        // The lowest int64 divided by -1 does not fit and can trap in the processor, so -1 never
        // reaches the division below. The lowest value stays as it is, and any remainder by -1 is
        // 0.
        if (b == -1) {
          n = e.code == interp::kMulMod ? 0 : static_cast<double>(a == INT64_MIN ? a : -a);
          return true;
        }
        // The same quotient and remainder; a 32-bit division is much quicker.
        bool narrow = a == static_cast<std::int32_t>(a) && b == static_cast<std::int32_t>(b);
        // The result is rounded toward zero and a remainder takes the left side's sign: -7 div 3
        // is -2 and -7 mod 3 is -1. The 32-bit form cannot overflow, as its only such case needs
        // the divisor -1 handled above.
        if (e.code == interp::kMulMod)
          n = narrow ? static_cast<std::int32_t>(a) % static_cast<std::int32_t>(b) : static_cast<double>(a % b);
        else
          n = narrow ? static_cast<std::int32_t>(a) / static_cast<std::int32_t>(b) : static_cast<double>(a / b);
        return true;
      }
      default: return true;  // an unknown operator leaves the left side
    }
  }

  bool number_condition(const XRec* a, const XRec* b, std::uint8_t rel, bool& truth) {
    double x, y;
    ValueKind kx, ky;
    if (!leaf(*a, x, kx)) return false;
    if (!b) {
      // Without a relation every number but zero is true, including NaN.
      truth = x != 0;
      return true;
    }
    if (!leaf(*b, y, ky)) return false;
    truth = compare(rel, x, y);
    return true;
  }

  static bool compare(std::uint8_t rel, double x, double y) {
    // With NaN on either side only "not equal" holds. An unknown relation code is false for all
    // numbers.
    if (std::isnan(x) || std::isnan(y)) return rel == interp::kRelNotEqual;
    switch (rel) {
      case interp::kRelLess: return x < y;
      case interp::kRelGreater: return x > y;
      case interp::kRelEqual: return x == y;
      case interp::kRelNotEqual: return x != y;
      case interp::kRelLessEqual: return x <= y;
      case interp::kRelGreaterEqual: return x >= y;
      default: return false;
    }
  }

  // ---- value records ----

  // Expression i into `result`, as simple_expression/term/operand fill it.
  void value(const XRec& e, TValue& result) {
    double n;
    ValueKind k;
    // When number() refuses, result has not been touched yet, so full() starts on the record just
    // as the caller passed it.
    if (number(e, n, k)) {
      result.kind = k;
      result.number = n;
      return;
    }
    full(e, result);
  }

  // The way for texts, calls and everything else number() refuses. Operands go back through
  // value(), so a numeric part inside a text expression still takes the short way.
  void full(const XRec& e, TValue& result) {
    switch (e.op) {
      case XOp::Number:
        result.kind = e.kind;
        result.number = e.number;
        return;
      case XOp::String:
        at(e.at);
        result.kind = ValueKind::String;
        result.text.assign(*e.text);
        return;
      case XOp::Var:
        at(e.at);
        in.load(result, e.slot, e.global);
        return;
      case XOp::Element: {
        // The subscript is evaluated before the node is set, because evaluating it can move the
        // current node itself.
        std::int64_t index = subscript(*e.pa, e.at2);
        at(e.at);
        in.load(result, e.slot, e.global, index);
        return;
      }
      case XOp::Paren: value(*e.pa, result); return;
      // result serves first as storage for the condition's left side and is then overwritten with
      // the truth value.
      case XOp::CondParen: interp::set_condition_value(result, condition(e.pa, e.pb, e.code, result)); return;
      case XOp::Not:
        value(*e.pa, result);
        interp::not_value(result);
        return;
      case XOp::Negate:
        value(*e.pa, result);
        interp::negate_value(result);
        return;
      case XOp::Call: call(*e.routine, e.a, e.b, e.at, result); return;
      case XOp::Add:
      case XOp::Subtract:
      case XOp::Or: {
        // result is both the left operand and the accumulator, so a chain needs one extra record
        // per right operand: 10 - 3 - 2 holds 10, then 7, then 5.
        value(*e.pa, result);
        TValue right;
        value(*e.pb, right);
        // The node is set only after both operands have run, since each of them may have left the
        // current node on its own position.
        at(e.at);
        interp::apply_add_op(e.op == XOp::Add        ? interp::AddOp::Plus
                             : e.op == XOp::Subtract ? interp::AddOp::Minus
                                                     : interp::AddOp::Or,
                             result, right);
        return;
      }
      case XOp::Mul: {
        value(*e.pa, result);
        TValue right;
        value(*e.pb, right);
        at(e.at);
        interp::apply_mul_op(e.code, result, right);
        return;
      }
    }
  }

  std::int64_t subscript(const XRec& sub, TokenTypeEdit* close) {
    double x;
    ValueKind unused;
    if (!leaf(sub, x, unused)) {
      TValue s;
      // full() is called directly, not value(), because leaf() has just refused. A subscript that
      // is not a number kind still counts by its number field.
      full(sub, s);
      x = s.number;
    }
    return truncate(x, close);
  }

  // condition(a): `a` receives the left side's value.
  bool condition(const XRec* l, const XRec* r, std::uint8_t rel, TValue& a) {
    double x;
    ValueKind kx;
    if (number(*l, x, kx)) {
      // The left value is stored before the right side is tried. If the right side then turns out
      // not to be a number, the comparison below finds the left one ready and does not evaluate it
      // again.
      a.kind = kx;
      a.number = x;
      if (!r) return x != 0;
      double y;
      ValueKind ky;
      if (number(*r, y, ky)) return compare(rel, x, y);
    } else {
      full(*l, a);
      if (!r) return interp::is_true(a);
    }
    TValue b;
    value(*r, b);
    return interp::compare_values(rel, a, b);
  }

  void call(const Routine& row, std::int32_t first, std::int32_t n, TokenTypeEdit* close,
            TValue& result) {
    ArgumentBlock args;
    // Arguments are evaluated left to right, each into its own new record. The block destroys them
    // when the call returns or raises.
    for (std::int32_t i = 0; i < n; ++i) value(dc.expr(dc.list(first + i)), args.add());
    // Evaluating the arguments may have moved the current node, so the closing parenthesis is set
    // just before the routine runs and can fail.
    at(close);
    if (row.impl.with_context)
      builtins::call_routine(row, in.lib_.builtins, args.data(), args.size(), result);
    else
      row.impl.evaluated(in, args.data(), args.size(), result);
  }

  // ---- statements ----

  // Statement i; `depth` is the walk's nesting before the statement.
  void statement(const SRec& s, int depth) {
    // Nested statements come through here too, so stepping stops before each of them.
    if (in.stepping) break_check(s, depth);
    switch (s.op) {
      case SOp::Empty: return;
      case SOp::Assign: assignment(s); return;
      case SOp::Compound:
        for (const SRec* c : s.children) statement(*c, depth + 1);
        return;
      case SOp::If: {
        bool truth;
        // The mode covers only the evaluation of the condition. It is switched off before a branch
        // starts, so the statements there do not run under it.
        in.condition_mode = true;
        // A false return means only that numbers were not enough, not that the condition is false.
        // The condition is then evaluated from the start with full records.
        if (!number_condition(s.cond.pa, s.cond.pb, s.cond.rel, truth)) {
          TValue a;
          truth = condition(s.cond.pa, s.cond.pb, s.cond.rel, a);
        }
        in.condition_mode = false;
        if (truth)
          statement(*s.pbody, depth + 1);
        else if (s.pother)
          statement(*s.pother, depth + 1);
        return;
      }
      case SOp::While: {
        TValue a;
        for (;;) {
          in.condition_mode = true;
          bool truth = condition(s.cond.pa, s.cond.pb, s.cond.rel, a);
          in.condition_mode = false;
          if (!truth) return;
          statement(*s.pbody, depth + 1);
        }
      }
      case SOp::For: for_statement(s, depth); return;
      case SOp::Case: case_statement(s, depth); return;
      case SOp::Call: {
        TValue scratch;
        call(*s.routine, s.first, s.count, s.value_end, scratch);
        return;
      }
    }
  }

  void break_check(const SRec& s, int depth) {
    // The run passes depth as a parameter and leaves in.depth_ at the outer statement's level. The
    // true level is put in place just for the callback, and the destructor restores the old one
    // even when the callback ends by an exception.
    struct Restore {
      int& d;
      int saved;
      ~Restore() { d = saved; }
    } restore{in.depth_, in.depth_};
    in.depth_ = depth;
    in.go_to(s.node);
    in.break_check();
  }

  void store(const TValue& v, const SRec& s, std::int64_t index) {
    if (s.sub >= 0)
      in.store(v, s.slot, s.global, index);
    else
      in.store(v, s.slot, s.global);
  }
  void load(TValue& v, const SRec& s, std::int64_t index) {
    if (s.sub >= 0)
      in.load(v, s.slot, s.global, index);
    else
      in.load(v, s.slot, s.global);
  }

  [[gnu::always_inline]] void assignment(const SRec& s) {
    // The shortcut is barred when a change callback is installed, since writing into the slot
    // would bypass it. An Object may only be stepped down, because plus on an Object joins texts.
    if (s.step != 0 && !in.lib_.engine.variable_changed) {
      // v := v + n / v := v - n on a plain number variable, in its slot.
      TValue* r = record(s.global, s.slot);
      if (r && (r->kind == ValueKind::Integer || r->kind == ValueKind::Real ||
                (r->kind == ValueKind::Object && s.step < 0))) {
        r->number = s.step > 0 ? r->number + s.step_value : r->number - s.step_value;
        return;
      }
    }
    // The subscript is evaluated before the assigned value, so a call within the value cannot
    // change which element is written.
    std::int64_t index = s.psub ? subscript(*s.psub, s.sub_end) : 0;
    double x;
    ValueKind k;
    if (!in.lib_.engine.variable_changed && number(*s.pvalue, x, k)) {
      // Numbers into a variable nobody watches: straight into its slot.
      TValue* first = record(s.global, s.slot);
      TValue* target = s.sub >= 0 ? record(s.global, interp::element_slot(s.slot, index)) : first;
      if (!first || !target) fail_store(s, index);
      // Only the number is written; the target keeps its kind, and the kind computed for the right
      // side is dropped.
      target->number = x;
      return;
    }
    TValue v;
    value(*s.pvalue, v);
    at(s.value_end);
    store(v, s, index);
  }

  void for_statement(const SRec& s, int depth) {
    // The subscript is evaluated once, so the loop keeps using the same element even if the body
    // changes the variables in its subscript.
    std::int64_t index = s.psub ? subscript(*s.psub, s.sub_end) : 0;
    TValue v;
    value(*s.pvalue, v);
    at(s.value_end);
    store(v, s, index);
    TValue b;
    // The limit is evaluated after the start value has been stored, so a limit that mentions the
    // loop variable sees its new value. The variable is then loaded back, and the first test uses
    // what the store left there.
    value(*s.plimit, b);
    at(s.limit_end);
    load(v, s, index);
    bool down = s.down;
    // Written as a negated comparison so that NaN on either side counts as beyond the limit and
    // ends the loop.
    auto beyond = [down](double x, double limit) { return down ? !(x >= limit) : !(x <= limit); };
    if (beyond(v.number, b.number)) return;
    double step = down ? -1.0 : 1.0;
    const bool body_assigns = s.pbody->op == SOp::Assign;
    for (;;) {
      // A limit that is not a literal is evaluated again before each round of the body. A change
      // the body makes to it therefore counts from the next round on, not in the test that ends
      // this one.
      if (s.literal_limit)
        b.number = s.limit_value;
      else
        value(*s.plimit, b);
      if (body_assigns) {
        // Calling assignment() directly skips statement(), so the stepping check made there has to
        // be repeated here.
        if (in.stepping) break_check(*s.pbody, depth + 1);
        assignment(*s.pbody);
      } else {
        statement(*s.pbody, depth + 1);
      }
      if (s.sub < 0 && !in.lib_.engine.variable_changed) {
        // The record is looked up anew in each round because the body may have changed the
        // variable, including its kind.
        TValue* r = record(s.global, s.slot);
        if (r && number_kind(r->kind)) {
          double before = r->number;
          r->number = before + step;
          // The variable is stepped before the test, so for i := 1 to 3 leaves i at 4. The second
          // test stops a loop whose step is lost to rounding: 9007199254740992 + 1 is the same
          // double again.
          if (beyond(r->number, b.number) || r->number == before) return;
          continue;
        }
      }
      at(s.body_end);
      // The variable is loaded afresh so that whatever the body assigned to it is stepped, and
      // stored through the interpreter so that a change callback is not bypassed.
      load(v, s, index);
      double before = v.number;
      v.number += step;
      store(v, s, index);
      if (beyond(v.number, b.number) || v.number == before) return;
    }
  }

  void case_statement(const SRec& s, int depth) {
    double x;
    ValueKind k;
    if (s.literal_labels && number(*s.pvalue, x, k)) {
      // A number against number labels: the order case_order gives.
      for (const CaseLabel& l : s.labels) {
        // Labels are tried in order and the first match wins, ranges including both ends: 5
        // matches 3..5. A NaN selector matches no label and goes to the else part.
        if (l.hi < 0 ? x == l.low : (x >= l.low && x <= l.high)) {
          statement(*l.pbody, depth + 1);
          return;
        }
      }
      if (s.pbody) statement(*s.pbody, depth + 1);
      return;
    }
    TValue selector;
    value(*s.pvalue, selector);
    bool numeric = selector.is_numeric_kind() || selector.kind == ValueKind::Object;
    TValue lo, hi;
    for (const CaseLabel& l : s.labels) {
      bool match;
      if (l.literal && numeric) {
        double x = selector.number;
        if (l.hi < 0)
          match = x == l.low;  // false for NaN
        else
          match = x >= l.low && x <= l.high;
      } else {
        // Labels that are not literals are evaluated only when reached, so a call in a label after
        // the matching one never runs.
        value(*l.plo, lo);
        if (l.phi) {
          value(*l.phi, hi);
          int from_lo = interp::case_order(selector, lo);
          int to_hi = interp::case_order(selector, hi);
          // The selector must be equal to or above lo and equal to or below hi. Any other order
          // value matches neither test.
          match = (from_lo == 0 || from_lo == 1) && (to_hi == 0 || to_hi == -1);
        } else {
          match = interp::case_order(selector, lo) == 0;
        }
      }
      if (match) {
        statement(*l.pbody, depth + 1);
        return;
      }
    }
    if (s.pbody) statement(*s.pbody, depth + 1);
  }
};

bool TInterpret::run_decoded() {
  std::int32_t i = decoded_->statement_at(cur_);
  // False means that nothing has been run and the current node is unchanged, so the caller can
  // walk the same statement.
  if (i < 0) return false;
  const SRec& s = decoded_->stmt(i);
  // Near the nesting limit the walk runs, and reports it.
  if (depth_ + s.need + kDepthMargin >= kMaxRunNesting) return false;
  DecodedRun{*this, *decoded_}.statement(s, depth_);
  // Reached only when the statement has completed. If it raises, the current node stays where the
  // failure was reported.
  go_to(s.end);
  return true;
}

}  // namespace zenprs::engine
