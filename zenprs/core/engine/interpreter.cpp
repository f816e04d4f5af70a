/*
 * Runs a compiled script by walking its linked list of nodes, with cur_ as the node being looked
 * at. run() prepares the tables, takes in parameters and declarations and lets compound() drive
 * the statements, which call down through simple_expression(), term() and operand(). Failures
 * travel as exceptions up to run() or to a try statement of the script. Beside the full path stand
 * shortcuts for plain numbers: they look ahead without moving the walk, so a case they decline can
 * still be evaluated the long way from the same node.
 */
#include "engine/interpreter.h"

#include <cmath>
#include <new>

#include "engine/argument_block.h"
#include "engine/decoded.h"
#include "engine/depth_guard.h"
#include "engine/engine_state.h"
#include "engine/variants.h"
#include "builtins/builtins.h"
#include "routines/routine_table.h"
#include "interp/operators.h"
#include "library.h"

namespace zenprs::engine {

using interp::kErrBreak;
using interp::kErrInvalidParameter;
using interp::kErrInvalidVariableIndex;
using interp::raise_other_error;
using interp::raise_run_error;

namespace {

// Relies on the type keywords being adjacent in NodeKind; a kind inserted between them would pass
// as a type.
bool is_type_keyword(NodeKind k) {
  return k >= NodeKind::KwInteger && k <= NodeKind::KwWideString;
}

// A declaration bound read from a Number node.
std::int32_t bound_of(const TokenTypeEdit* n) {
  if (!n || n->Kind != NodeKind::Number) raise_other_error("Invalid code list");
  double v = std::trunc(n->Value);
  // Written as a negated range test so that NaN fails as well; the cast below is only defined for
  // values inside the range.
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) raise_run_error(kErrInvalidVariableIndex);
  return static_cast<std::int32_t>(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation, run, destruction

TInterpret::TInterpret(Library& lib, std::int32_t movie_handle, bool reset_flag,
                       std::int32_t global_slots, std::int32_t local_slots, TokenTypeEdit* head)
    : reset(reset_flag), movie(movie_handle), lib_(lib), head_(head),
      global_slots_(global_slots), local_slots_(local_slots) {
  // A null object is not reported here. prepare() raises it inside the try block of run(), where
  // it becomes an ordinary failed run.
  object = interp::interpret_object_for(lib.interp, movie_handle);
  next_ = head;
}

// The locals are handed over at destruction, not at the end of run(), so the refs given to the
// parameters are dealt with after a failed run too.
TInterpret::~TInterpret() { interp::write_back_and_release(locals, local_count); }

void TInterpret::raise_damaged() { raise_other_error("Invalid code list"); }

void TInterpret::prepare() {
  if (!object) raise_other_error("No interpret object for this movie");
  if (local_slots_ > kMaxSlots || global_slots_ > kMaxSlots) raise_other_error("Out of memory");
  if (local_slots_ > 0) {
    locals = SlotTable(local_slots_);
    local_count = 0;
  }
  // Without the reset flag the globals keep the values an earlier run left in the movie's object.
  if (global_slots_ > 0 && reset) interp::reset_globals(*object, global_slots_);
  cur_ = nullptr;
  next_ = head_;
  // The decoded form belongs to the list this run walks; it is made on the
  // first run and kept with the code object until the list changes.
  if (code && code->Head == head_ && head_ && !lib_.engine.reference_walk) {
    // The head is compared as well, because a decoded form made from another list would hold nodes
    // this run does not walk.
    if (!code->Decoded || code->Decoded->head() != head_)
      code->Decoded = std::make_shared<DecodedCode>(head_);
    // A shared pointer of its own keeps the form alive for this run even if the code object gets a
    // new one meanwhile.
    decoded_ = code->Decoded;
  }
}

// Turns every standard exception into a return value. The two error classes are caught ahead of
// std::exception because only they carry a code; the other failures report 0. On success
// result_code is left untouched.
std::int32_t TInterpret::run(std::int32_t& result_code) {
  std::int32_t code_of_failure = 0;
  std::string message;
  try {
    prepare();
    header_and_declarations();
    compound();
    advance();
    return kRunSucceeded;
  } catch (const E_RunTimeError& e) {
    code_of_failure = e.code();
    message = e.what();
  } catch (const E_UserError& e) {
    code_of_failure = e.code();
    message = e.what();
  } catch (const std::bad_alloc&) {
    message = "Out of memory";
  } catch (const std::exception& e) {
    message = e.what();
  }
  result_code = code_of_failure;
  EngineState& st = lib_.engine;
  try {
    st.last_error_message = std::move(message);
  } catch (...) {
    st.last_error_message.clear();
  }
  st.has_error_message = true;
  // Positions are reported from 1, so a failure at StartPos 0 gives 1, and 0 means that there was
  // no current node.
  st.last_error_position = cur_ ? cur_->StartPos + 1 : 0;
  return kRunFailed;
}

// ---------------------------------------------------------------------------
// Header and declarations

void TInterpret::header_and_declarations() {
  // prepare() leaves cur_ null with next_ on the head, so this first step lands on the first node.
  advance();
  if (at(NodeKind::KwProcedure)) {
    advance();  // onto LParen
    advance();
    std::int32_t count = 0;
    while (cur_ && !at(NodeKind::RParen)) {
      declaration(false);
      ++count;
      if (!at(NodeKind::Semicolon)) break;
      advance();
    }
    advance();  // over RParen
    advance();  // over the Semicolon after it
    // The caller pushed the last argument last, so it comes off first: three parameters are popped
    // into slots 3, 2 and 1. This has to wait until all are declared, because the slots do not
    // exist before.
    for (std::int32_t k = count; k >= 1; --k) {
      TValue v;
      if (!interp::pop_value(*object, v)) raise_run_error(kErrInvalidParameter);
      store(v, k, false);
      // Links the parameter to where the argument came from; the destructor passes this on with
      // the locals.
      locals.at(k, local_count).ref = v.ref;
    }
  }
  while (at(NodeKind::KwVar)) {
    advance();
    bool global = false;
    if (at(NodeKind::KwGlobal)) {
      global = true;
      advance();
    }
    declaration(global);
    advance();  // over its Semicolon
  }
}

// Handles one variable from its name up to, but not over, the node behind its type. Parameters and
// var sections share it, and the callers deal with the separators.
void TInterpret::declaration(bool global) {
  advance();  // over the name
  decl_lo = 2;
  decl_hi = 0;
  bool bounds = false;
  if (at(NodeKind::LBracket)) {
    advance();
    decl_lo = bound_of(cur_);
    advance();  // onto DotDot
    advance();
    decl_hi = bound_of(cur_);
    advance();  // onto RBracket
    advance();
    bounds = true;
  }
  advance();  // over Colon
  if (!cur_ || !is_type_keyword(cur_->Kind)) raise_damaged();
  TokenTypeEdit* type = cur_;
  // Type keywords and value kinds follow the same order at a fixed distance, so both enumerations
  // have to change together.
  auto value_kind = static_cast<ValueKind>(static_cast<int>(type->Kind) - 5);
  advance();

  // Counted in 64 bits because the widest bounds overflow 32: [3..7] gives 5 elements, a reversed
  // range gives less than 1 and is refused below.
  std::int64_t elements = bounds ? std::int64_t{decl_hi} - decl_lo + 1 : 1;
  if (elements < 1 || elements > kMaxSlots) raise_run_error(kErrInvalidVariableIndex);
  if (global)
    interp::declare_variable(object->globals, object->globalCount, value_kind,
                             static_cast<std::int32_t>(elements));
  else
    interp::declare_variable(locals, local_count, value_kind, static_cast<std::int32_t>(elements));

  // A plain variable is announced once with index 0, an array once per element with its declared
  // index. The 64-bit counter lets the loop end even when the upper bound is the largest 32-bit
  // number.
  if (WatchListCallback cb = lib_.engine.watch_list) {
    const char* text = type->Text.c_str();
    auto k = static_cast<std::int32_t>(value_kind);
    if (!bounds)
      cb(text, k, 0, 0, global ? 1 : 0);
    else
      for (std::int64_t i = decl_lo; i <= decl_hi; ++i)
        cb(text, k, 1, static_cast<std::int32_t>(i), global ? 1 : 0);
  }
}

// ---------------------------------------------------------------------------
// Variables

void TInterpret::load(TValue& result, std::int32_t slot, bool global) {
  if (global)
    interp::load_variable(result, object->globals, object->globalCount, slot);
  else
    interp::load_variable(result, locals, local_count, slot);
}

void TInterpret::load(TValue& result, std::int32_t slot, bool global, std::int64_t index) {
  if (global)
    interp::load_variable(result, object->globals, object->globalCount, slot, index);
  else
    interp::load_variable(result, locals, local_count, slot, index);
}

void TInterpret::store(const TValue& value, std::int32_t slot, bool global) {
  if (global)
    interp::store_variable(value, false, object->globals, object->globalCount, slot);
  else
    interp::store_variable(value, true, locals, local_count, slot);
  // The host is told after the slot has been written, and no variant is built when nobody listens.
  if (lib_.engine.variable_changed) variable_changed(slot, value, global);
}

void TInterpret::store(const TValue& value, std::int32_t slot, bool global, std::int64_t index) {
  if (global)
    interp::store_variable(value, false, object->globals, object->globalCount, slot, index);
  else
    interp::store_variable(value, true, locals, local_count, slot, index);
  // An element is reported by its own slot number, not by that of the array.
  if (lib_.engine.variable_changed)
    variable_changed(static_cast<std::int32_t>(interp::element_slot(slot, index)), value, global);
}

// The variant is local, so what the host receives by value is good only until the callback
// returns.
void TInterpret::variable_changed(std::int32_t slot, const TValue& value, bool global) {
  OutVariant v;
  changed_variant(value, v);
  lib_.engine.variable_changed(slot, v.get(), global ? 1 : 0);
}

namespace {

// An additive operator follows: the number read so far is only a first term.
bool continues_sum(const TokenTypeEdit* n) {
  return n && (n->Kind == NodeKind::Plus || n->Kind == NodeKind::Minus || n->Kind == NodeKind::KwOr);
}

}  // namespace

// Without a bracket it returns false, consumes nothing and leaves index alone. Otherwise it steps
// over the closing bracket, which becomes last_token so that a watch can tell where the operand
// ended.
bool TInterpret::subscript(std::int64_t& index) {
  if (!at(NodeKind::LBracket)) return false;
  advance();
  double x;
  ValueKind unused;
  TokenTypeEdit* last = number_term_at(cur_, x, unused, depth_);
  // The shortcut counts only if the term reaches the bracket: a[i] is taken here, while a[i+1]
  // stops at the plus and is evaluated again from the start as a full expression.
  if (last && last->Next && last->Next->Kind == NodeKind::RBracket) {
    last_token = last;
    go_to(last->Next);
    index = interp::truncate_to_int64(x);
  } else {
    TValue s;
    simple_expression(s);
    index = interp::truncate_to_int64(s.number);
  }
  last_token = cur_;
  advance();  // over RBracket
  return true;
}

// ---------------------------------------------------------------------------
// Statements

void TInterpret::jump_from(TokenTypeEdit* from) {
  TokenTypeEdit* target = from ? from->Jump : nullptr;
  if (!target) raise_damaged();
  // A small table of jumps already checked, indexed by the node's address. Two nodes sharing an
  // entry overwrite each other, which costs only another walk, because both from and target are
  // compared.
  auto key = reinterpret_cast<std::uintptr_t>(from);
  CheckedJump& known = checked_jumps_[((key >> 3) ^ (key >> 9)) % kCheckedJumps];
  if (known.from == from && known.target == target) {
    go_to(target);
    return;
  }
  // A target must lie further on in the same list, otherwise the list counts as damaged. The walk
  // can be long, so a jump that passed is remembered for loops that take it again.
  for (TokenTypeEdit* n = from->Next; n; n = n->Next) {
    if (n == target) {
      known = {from, target};
      go_to(target);
      return;
    }
  }
  raise_damaged();
}

void TInterpret::statement() {
  if (!cur_) return;
  // The decoded form gets the first try; when it declines, the nodes are walked as below.
  if (decoded_ && run_decoded()) return;
  if (stepping) break_check();
  DepthGuard guard(depth_);
  switch (cur_->Kind) {
    case NodeKind::Ident:
    case NodeKind::GlobalVar: assignment(); break;
    case NodeKind::KwBegin: compound(); break;
    case NodeKind::KwIf: if_statement(); break;
    case NodeKind::KwWhile: while_statement(); break;
    case NodeKind::KwFor: for_statement(); break;
    case NodeKind::KwCase: case_statement(); break;
    case NodeKind::KwTry: try_statement(); break;
    case NodeKind::ProcCall: proc_call(); break;
    case NodeKind::CastRef:
    case NodeKind::KwCallingCast:
    case NodeKind::ScoreRef:
    case NodeKind::LocalObjVar:
    case NodeKind::GlobalObjVar: member_statement(); break;
    case NodeKind::LocalOleVar:
    case NodeKind::GlobalOleVar: ole_statement(); break;
    // Leaving cur_ alone is what makes an empty statement work: in "a; end" the second statement
    // sees the end keyword and leaves it to compound().
    default: break;  // the empty statement: nothing consumed
  }
}

void TInterpret::statement_list() {
  statement();
  while (at(NodeKind::Semicolon)) {
    advance();
    statement();
  }
}

void TInterpret::compound() {
  advance();  // over KwBegin
  statement_list();
  advance();  // over KwEnd
}

// The subscript is evaluated before the right side, so a change the right side makes to the index
// variable does not move the target.
void TInterpret::assignment() {
  TokenTypeEdit* n = cur_;
  bool global = n->Kind == NodeKind::GlobalVar;
  std::int32_t slot = n->Code;
  advance();
  std::int64_t index = 0;
  bool indexed = subscript(index);
  advance();  // over Assign
  // A sum of numbers into a plain variable nobody watches: no value record.
  double x;
  ValueKind k;
  if (!lib_.engine.variable_changed && number_term(x, k)) {
    for (;;) {
      TokenTypeEdit* op = cur_;
      // A plus on an Object value is left to the general operators in additive_tail(), a minus is
      // not. With a = 10 and b = 4, a - 2 + b runs x through 10, 8 and 12.
      if (!op || (op->Kind != NodeKind::Minus && (op->Kind != NodeKind::Plus || k == ValueKind::Object)))
        break;
      double y;
      ValueKind unused;
      TokenTypeEdit* last = number_term_at(op->Next, y, unused, depth_);
      // Stops on the operator, still unconsumed, when its right side is not a plain number term,
      // as in a - 2 * b. The part summed so far then goes on in additive_tail().
      if (!last) break;
      x = op->Kind == NodeKind::Plus ? x + y : x - y;
      last_token = last;
      go_to(last->Next);
    }
    if (!continues_sum(cur_)) {
      SlotTable& table = global ? object->globals : locals;
      std::int32_t count = global ? object->globalCount : local_count;
      if (indexed) {
        table.at(slot, count);  // the variable itself must be inside the table too
        table.at(interp::element_slot(slot, index), count).number = x;
      } else {
        // Only the number is written; the slot keeps the kind it has.
        table.at(slot, count).number = x;
      }
      return;
    }
    TValue v;
    v.kind = k;
    v.number = x;
    additive_tail(v);
    if (indexed)
      store(v, slot, global, index);
    else
      store(v, slot, global);
    return;
  }
  TValue v;
  simple_expression(v);
  if (indexed)
    store(v, slot, global, index);
  else
    store(v, slot, global);
}

// The jump of the if node leads past the then branch, the jump of the else node past the else
// branch. A true condition runs the first statement and then skips from the else, a false one
// arrives at the else by jumping.
void TInterpret::if_statement() {
  TokenTypeEdit* n = cur_;
  advance();
  bool truth;
  {
    TValue a;
    // Lets parentheses hold whole comparisons, see operand(). It is switched off before the branch
    // runs, so expressions there are read the ordinary way again.
    condition_mode = true;
    truth = condition(a);
    condition_mode = false;
  }
  if (truth) {
    advance();  // over KwThen
    statement();
  } else {
    jump_from(n);
  }
  if (at(NodeKind::KwElse)) {
    if (!truth) {
      advance();
      statement();
    } else {
      jump_from(cur_);
    }
  }
}

// Goes back to the node behind the while keyword on each pass, so the condition is evaluated anew
// every time. The jump of the while node is used only to leave.
void TInterpret::while_statement() {
  TokenTypeEdit* w = cur_;
  TokenTypeEdit* first = w->Next;
  TValue a;
  for (;;) {
    go_to(first);
    condition_mode = true;
    bool truth = condition(a);
    condition_mode = false;
    if (!truth) {
      jump_from(w);
      return;
    }
    advance();  // over KwDo
    statement();
  }
}

// Stores the start value, compares it with the limit and then repeats the body. The variable is
// stepped before the test, so for i := 1 to 3 leaves i at 4, while a loop that makes no pass
// leaves it at the start value.
void TInterpret::for_statement() {
  TokenTypeEdit* f = cur_;
  advance();
  TokenTypeEdit* var = cur_;
  if (!var || (var->Kind != NodeKind::Ident && var->Kind != NodeKind::GlobalVar)) raise_damaged();
  bool global = var->Kind == NodeKind::GlobalVar;
  std::int32_t slot = var->Code;
  advance();
  std::int64_t index = 0;
  bool indexed = subscript(index);
  advance();  // over Assign

  TValue v;
  simple_expression(v);
  if (indexed)
    store(v, slot, global, index);
  else
    store(v, slot, global);
  bool down = at(NodeKind::KwDownto);
  advance();
  TokenTypeEdit* limit = cur_;

  TValue b;
  simple_expression(b);
  // Reads the slot back instead of trusting v, because the limit expression was evaluated after
  // the store and may have changed the variable.
  if (indexed)
    load(v, slot, global, index);
  else
    load(v, slot, global);
  // NaN on either side ends the loop, as does a step that no longer
  // changes the number (beyond 2^53).
  auto beyond = [down](double x, double limit_value) {
    return down ? !(x >= limit_value) : !(x <= limit_value);
  };
  if (beyond(v.number, b.number)) {
    jump_from(f);
    return;
  }
  // A literal limit reads the same on every pass.
  TokenTypeEdit* do_node = limit ? limit->Next : nullptr;
  // At the nesting limit the shortcut is not taken, so that evaluating the limit the full way
  // still raises the nesting error.
  bool literal_limit = limit && limit->Kind == NodeKind::Number && do_node &&
                       do_node->Kind == NodeKind::KwDo && depth_ < kMaxRunNesting;
  double step = down ? -1.0 : 1.0;
  for (;;) {
    if (literal_limit) {
      b.number = limit->Value;
      last_token = limit;
      go_to(do_node);
    } else {
      // The limit is evaluated again before each pass, which also brings the walk to the do
      // keyword. A body that changes it is therefore felt one pass later: the test at the end of a
      // pass uses the value from before the body.
      go_to(limit);
      simple_expression(b);
    }
    advance();  // over KwDo
    statement();
    // A plain number variable with nobody watching changes is stepped in
    // its slot; anything else goes through load and store.
    if (!indexed && !lib_.engine.variable_changed) {
      // The table and slot are looked up afresh on each pass, since the body has run in between.
      SlotTable& table = global ? object->globals : locals;
      std::int32_t count = global ? object->globalCount : local_count;
      if (slot >= 0 && slot <= std::int64_t{count} + 1 && slot < table.records()) {
        TValue& s = table.begin()[slot];
        if (s.kind == ValueKind::Integer || s.kind == ValueKind::Real || s.kind == ValueKind::Object) {
          // Steps from what the slot holds now, so the body's own assignments count: in a loop to
          // 5, setting i to 4 leaves one more pass with 5.
          double before = s.number;
          s.number = before + step;
          if (beyond(s.number, b.number) || s.number == before) break;
          continue;
        }
      }
    }
    if (indexed)
      load(v, slot, global, index);
    else
      load(v, slot, global);
    double before = v.number;
    v.number += step;
    if (indexed)
      store(v, slot, global, index);
    else
      store(v, slot, global);
    if (beyond(v.number, b.number) || v.number == before) break;
  }
}

// Tries the labels in order. A label that does not match jumps to the next one, a match runs its
// statement and leaves through the jump of the case node. Without a match the walk comes to else
// or end.
void TInterpret::case_statement() {
  TokenTypeEdit* c = cur_;
  advance();
  TValue selector;
  simple_expression(selector);
  advance();  // over KwOf
  TValue lo, hi;
  for (;;) {
    if (!cur_) return;
    if (at(NodeKind::KwElse)) {
      advance();
      statement();
      jump_from(c);
      return;
    }
    if (at(NodeKind::KwEnd)) {
      advance();
      return;
    }
    TokenTypeEdit* value_node = cur_;
    label(lo);
    bool match;
    if (at(NodeKind::DotDot)) {
      advance();
      // For a range the jump to the next label hangs on the upper bound, not on the lower.
      value_node = cur_;
      label(hi);
      int from_lo = interp::case_order(selector, lo);
      int to_hi = interp::case_order(selector, hi);
      // The accepted orders are named one by one, so any other answer of case_order() means no
      // match. Selector 5 against 3..7 gives 1 and -1 and matches.
      match = (from_lo == 0 || from_lo == 1) && (to_hi == 0 || to_hi == -1);
    } else {
      match = interp::case_order(selector, lo) == 0;
    }
    // Skips the rest of the list in front of the colon: once 1 has matched in "1, 2, 3:", the
    // others are not evaluated.
    if (match) {
      while (cur_ && !at(NodeKind::Colon)) advance();
      advance();  // over Colon
      statement();
      jump_from(c);
      return;
    }
    jump_from(value_node);
  }
}

void TInterpret::label(TValue& value) {
  // A number label that is the whole expression skips the expression routines.
  double x;
  ValueKind k;
  TokenTypeEdit* last = number_term_at(cur_, x, k, depth_);
  TokenTypeEdit* after = last ? last->Next : nullptr;
  // A label such as 1+2 must not be cut off after its first number, so a following additive
  // operator sends it the full way.
  if (last && !continues_sum(after)) {
    value.kind = k;
    value.number = x;
    last_token = last;
    go_to(after);
    return;
  }
  simple_expression(value);
}

// Runs one statement and swallows its failure. What the statement changed before failing stays
// changed, and the error is not recorded in the engine state. The handler runs outside the C++
// try, so a failure in it goes on outwards.
void TInterpret::try_statement() {
  TokenTypeEdit* t = cur_;
  advance();
  bool saved_condition = condition_mode;
  bool failed = false;
  try {
    statement();
  } catch (const std::exception&) {
    failed = true;  // absorbed: every failure, "Break" and `raise` included
  }
  if (!failed) {
    if (at(NodeKind::KwExcept)) jump_from(cur_);
    return;
  }
  // An error thrown inside a condition skips the line that switches the mode off, so it is put
  // back here. The nesting depth needs no such step, since the guards restore it while unwinding.
  condition_mode = saved_condition;
  jump_from(t);
  if (at(NodeKind::KwExcept) || at(NodeKind::Semicolon)) {
    advance();
    statement_list();
  }
}

// Enters call_routine() with cur_ on the opening parenthesis and expects it on the closing one
// afterwards. The result, if the routine has one, is dropped with scratch.
void TInterpret::proc_call() {
  std::int32_t number = cur_->Code;
  advance();
  TValue scratch;
  call_routine(number, true, scratch);
  advance();  // over RParen
}

// ---------------------------------------------------------------------------
// Expressions

bool TInterpret::condition(TValue& a) {
  // Takes at most one comparison; without one the value itself is tested for truth. The left value
  // stays in a for the caller.
  simple_expression(a);
  if (at(NodeKind::RelOp)) {
    std::int32_t code = cur_->Code;
    advance();
    TValue b;
    simple_expression(b);
    return interp::compare_values(code, a, b);
  }
  return interp::is_true(a);
}

// A node that cannot start an expression is not consumed and result keeps what it held, so callers
// pass in a record whose content is acceptable as an answer.
void TInterpret::simple_expression(TValue& result) {
  if (!cur_) return;
  switch (cur_->Kind) {
    case NodeKind::Plus:
      advance();
      term(result);
      return;
    case NodeKind::Minus:
      advance();
      term(result);
      interp::negate_value(result);
      return;
    case NodeKind::Ident:
    case NodeKind::Number:
    case NodeKind::LParen:
    case NodeKind::KwNot:
    case NodeKind::StringLit:
    case NodeKind::FuncCall:
    case NodeKind::GlobalVar:
    case NodeKind::CastRef:
    case NodeKind::ScoreRef:
    case NodeKind::KwCallingCast:
    case NodeKind::CastObject:
    case NodeKind::LocalObjVar:
    case NodeKind::GlobalObjVar:
    case NodeKind::LocalOleVar:
    case NodeKind::GlobalOleVar: break;
    default: return;
  }
  {
    double number;
    ValueKind number_kind;
    if (number_term(number, number_kind)) {
      result.kind = number_kind;
      result.number = number;
    } else {
      term(result);
    }
  }
  additive_tail(result);
}

// Applies the operators from left to right, so 10 - 3 - 2 gives 5, and stops on the first node
// that is not an additive operator.
void TInterpret::additive_tail(TValue& result) {
  while (cur_) {
    interp::AddOp op;
    switch (cur_->Kind) {
      case NodeKind::Plus: op = interp::AddOp::Plus; break;
      case NodeKind::Minus: op = interp::AddOp::Minus; break;
      case NodeKind::KwOr: op = interp::AddOp::Or; break;
      default: return;
    }
    advance();
    // Numbers added to or taken from a number need no value record.
    double number;
    ValueKind number_kind;
    // A plus takes the shortcut only when the left side is numeric, because for other kinds the
    // operator routine has to decide what it means. A minus works on the number field in either
    // case.
    if (op != interp::AddOp::Or && (op == interp::AddOp::Minus || result.is_numeric_kind()) &&
        number_term(number, number_kind)) {
      if (op == interp::AddOp::Plus)
        result.number += number;
      else
        result.number -= number;
      continue;
    }
    TValue right;
    term(right);
    interp::apply_add_op(op, result, right);
  }
}

// Moves the walk only on success. After false cur_ is still on the first node, and the caller
// evaluates the same term in full.
bool TInterpret::number_term(double& value, ValueKind& kind) {
  TokenTypeEdit* last = number_term_at(cur_, value, kind, depth_);
  if (!last) return false;
  last_token = last;
  go_to(last->Next);
  return true;
}

bool TInterpret::number_operand(double& value, ValueKind& kind) {
  TokenTypeEdit* last = number_operand_at(cur_, value, kind, depth_);
  if (!last) return false;
  last_token = last;
  go_to(last->Next);
  return true;
}

TokenTypeEdit* TInterpret::number_term_at(TokenTypeEdit* n, double& value, ValueKind& kind,
                                          int depth) const {
  TokenTypeEdit* last = number_operand_at(n, value, kind, depth);
  // An operand followed by a multiplying operator is only part of a term and is declined. By then
  // value and kind are already written, so callers keep them apart from their real result until
  // the call succeeds.
  if (!last || (last->Next && last->Next->Kind == NodeKind::MulOp)) return nullptr;
  return last;
}

namespace {

// Record `index` when at() would hand it out, else null.
const TValue* slot_record(const SlotTable& table, std::int32_t count, std::int64_t index) {
  if (index < 0 || index > std::int64_t{count} + 1 || index >= table.records()) return nullptr;
  return table.begin() + index;
}

}  // namespace

TokenTypeEdit* TInterpret::number_element_at(TokenTypeEdit* n, const SlotTable& table,
                                             std::int32_t count, const TValue*& element,
                                             int depth) const {
  // One number term as the subscript, evaluated a level deeper.
  double x;
  ValueKind unused;
  // The subscript may itself be an indexed variable, as in a[b[i]]; each level adds one to depth,
  // which bounds the recursion.
  TokenTypeEdit* x_last = number_term_at(n->Next->Next, x, unused, depth + 1);
  if (!x_last || !x_last->Next || x_last->Next->Kind != NodeKind::RBracket) return nullptr;
  double t = std::trunc(x);
  // Beyond 2^53 a double no longer holds each integer exactly. The negated test also turns NaN
  // away, and the full path deals with both.
  if (!(t > -9007199254740992.0 && t < 9007199254740992.0)) return nullptr;
  element = slot_record(table, count, interp::element_slot(n->Code, static_cast<std::int64_t>(t)));
  return element ? x_last->Next : nullptr;
}

TokenTypeEdit* TInterpret::number_operand_at(TokenTypeEdit* n, double& value, ValueKind& kind,
                                             int depth) const {
  // Too deep a nesting is declined rather than reported, which leaves it to the guard in operand()
  // to raise the error.
  if (!n || depth >= kMaxRunNesting) return nullptr;
  switch (n->Kind) {
    case NodeKind::Number:
      value = n->Value;
      kind = interp::number_literal_kind(value);
      return n;
    case NodeKind::Ident:
    case NodeKind::GlobalVar: {
      // Anything the full path would report (a slot out of range, a wild
      // subscript) is left to it.
      const SlotTable& table = n->Kind == NodeKind::GlobalVar ? object->globals : locals;
      std::int32_t count = n->Kind == NodeKind::GlobalVar ? object->globalCount : local_count;
      const TValue* first = slot_record(table, count, n->Code);
      if (!first) return nullptr;
      if (first->kind != ValueKind::Integer && first->kind != ValueKind::Real &&
          first->kind != ValueKind::Object)
        return nullptr;
      const TValue* from = first;
      TokenTypeEdit* last = n;
      if (n->Next && n->Next->Kind == NodeKind::LBracket) {
        last = number_element_at(n, table, count, from, depth);
        if (!last) return nullptr;
      }
      value = from->number;
      // The kind comes from the variable's first record even when the value comes from an element.
      kind = first->kind;
      return last;
    }
    default: return nullptr;
  }
}

// Multiplies and divides from left to right. A right operand that is a plain number is applied
// without building a value record for it.
void TInterpret::term(TValue& result) {
  double first;
  ValueKind first_kind;
  if (number_operand(first, first_kind)) {
    result.kind = first_kind;
    result.number = first;
  } else {
    operand(result);
  }
  while (at(NodeKind::MulOp)) {
    std::int32_t code = cur_->Code;
    advance();
    double number;
    ValueKind number_kind;
    if (number_operand(number, number_kind)) {
      interp::apply_mul_op(code, result, number);
      continue;
    }
    TValue right;
    operand(right);
    interp::apply_mul_op(code, result, right);
  }
}

// Evaluates one operand and sets last_token to its last node, which is how watch() and
// debugger_value() learn where the text they evaluated ends. Nested operands come back through
// here, so the guard counts them.
void TInterpret::operand(TValue& result) {
  TokenTypeEdit* n = cur_;
  if (!n) return;
  DepthGuard guard(depth_);
  switch (n->Kind) {
    case NodeKind::Ident:
    case NodeKind::GlobalVar: {
      bool global = n->Kind == NodeKind::GlobalVar;
      last_token = n;
      advance();
      std::int64_t index;
      if (subscript(index))
        load(result, n->Code, global, index);
      else
        load(result, n->Code, global);
      return;
    }
    case NodeKind::Number:
      interp::set_number_literal(result, n->Value);
      last_token = n;
      advance();
      return;
    case NodeKind::StringLit:
      result.kind = ValueKind::String;
      result.text.assign(n->Text);
      last_token = n;
      advance();
      return;
    case NodeKind::LParen:
      advance();
      // In a condition the parentheses may enclose a comparison, elsewhere only a sum. condition()
      // fills result and also gives the truth value, and both go into the final value.
      if (condition_mode)
        interp::set_condition_value(result, condition(result));
      else
        simple_expression(result);
      last_token = cur_;
      advance();  // over RParen
      return;
    case NodeKind::KwNot:
      advance();
      // Binds to the single operand after it, not to the rest of the term.
      operand(result);
      interp::not_value(result);
      return;
    case NodeKind::FuncCall:
      advance();
      call_routine(n->Code, false, result);
      last_token = cur_;
      advance();  // over RParen
      return;
    case NodeKind::CastRef:
    case NodeKind::KwCallingCast:
    case NodeKind::ScoreRef:
    case NodeKind::LocalObjVar:
    case NodeKind::GlobalObjVar: member_operand(result); return;
    case NodeKind::CastObject: cast_object_operand(result, false); return;
    case NodeKind::LocalOleVar:
    case NodeKind::GlobalOleVar: ole_operand(result); return;
    default: return;  // nothing evaluated
  }
}

// ---------------------------------------------------------------------------
// Routines

void TInterpret::next_argument(TValue& value) {
  // Steps over the opening parenthesis or the comma that cur_ stands on, so a routine that reads
  // its own arguments can call this once for each.
  advance();
  simple_expression(value);
}

void TInterpret::call_routine(std::int32_t number, bool statement, TValue& result) {
  // A ProcCall may run a function (its result dropped); a FuncCall only a
  // function.
  const Routine* row = routine_by_number(number);
  if (!row || row->impl.empty() || (!statement && row->is_statement()))
    raise_run_error(interp::kErrNoFunction);
  const Implementation& impl = row->impl;
  // A raw routine walks its arguments itself. It starts on the opening parenthesis and has to stop
  // on the closing one, because the callers step over exactly one node afterwards.
  if (impl.raw) {
    impl.raw(*this, result);
    return;
  }
  ArgumentBlock args;
  advance();  // over LParen
  if (!at(NodeKind::RParen)) {
    for (;;) {
      if (args.full()) raise_damaged();
      simple_expression(args.add());
      if (!at(NodeKind::Comma)) break;
      advance();
    }
  }
  // Builtins get the library's builtin state and no interpreter. The others get the interpreter
  // itself, which is the signature of the functions in engine_routines.cpp.
  if (impl.with_context)
    builtins::call_routine(*row, lib_.builtins, args.data(), args.size(), result);
  else
    impl.evaluated(*this, args.data(), args.size(), result);
}

// ---------------------------------------------------------------------------
// The host

void TInterpret::info(std::int32_t code_number, InfoRecord& record) {
  info(code_number, record, score);
}

// The callback returns nothing; the host answers by changing the record, and each caller knows
// which slots to read. Texts behind the slots need to live only until the callback is done.
void TInterpret::info(std::int32_t code_number, InfoRecord& record, std::int32_t with_score) {
  InfoCallback cb = lib_.interp.info_callback;
  if (!cb) raise_not_assigned();
  cb(movie, with_score, code_number, &record);
}

// Meant to follow a failed host call directly, since the code is whatever that call left in
// host_error.
void TInterpret::raise_host_error() { throw E_RunTimeError(host_error, "ERROR"); }

void TInterpret::raise_not_assigned() { raise_run_error(interp::kErrFunctionNotAssigned); }

// ---------------------------------------------------------------------------
// Debugging

void TInterpret::break_check() {
  BreakCallback cb = lib_.engine.break_callback;
  if (!cb) return;
  std::int32_t first = 1;
  for (;;) {
    std::int32_t position = 0;
    std::int32_t answer = cb(movie, score, code, code ? code->Owner : 0, cur_->StartPos,
                             cur_->EndPos, 0, 0, first, &position);
    first = 0;
    switch (answer) {
      case 1: stepping = false; return;
      // Raised like any run error, so a try statement in the script absorbs it.
      case 2: raise_run_error(kErrBreak);
      case 3: watch(position); break;
      default: return;
    }
  }
}

namespace {

// The position must be the exact start of a node; a place inside a token finds nothing.
TokenTypeEdit* node_at(TokenTypeEdit* head, std::int32_t position) {
  for (TokenTypeEdit* n = head; n; n = n->Next)
    if (n->StartPos == position) return n;
  return nullptr;
}

// Remembers the walk and restores it, whatever happens in between.
class WalkSaver {
 public:
  WalkSaver(TokenTypeEdit*& cur, TokenTypeEdit*& next, TokenTypeEdit*& last)
      : cur_(cur), next_(next), last_(last), saved_cur_(cur), saved_next_(next), saved_last_(last) {}
  ~WalkSaver() {
    cur_ = saved_cur_;
    next_ = saved_next_;
    last_ = saved_last_;
  }
  WalkSaver(const WalkSaver&) = delete;
  WalkSaver& operator=(const WalkSaver&) = delete;

 private:
  TokenTypeEdit*& cur_;
  TokenTypeEdit*& next_;
  TokenTypeEdit*& last_;
  TokenTypeEdit* saved_cur_;
  TokenTypeEdit* saved_next_;
  TokenTypeEdit* saved_last_;
};

}  // namespace

// Evaluates the operand at a source position while the run is paused. An unknown position ends
// quietly without a callback, whereas a failed evaluation is reported with end -1 and no value.
void TInterpret::watch(std::int32_t position) {
  TokenTypeEdit* n = node_at(head_, position);
  if (!n) return;
  TValue v;
  v.kind = ValueKind::NoValue;
  std::int32_t end = -1;
  {
    // Evaluating moves the walk. Without restoring it, the paused statement would go on from
    // behind the watched operand.
    WalkSaver saver(cur_, next_, last_token);
    go_to(n);
    try {
      if (!watch_operand(v)) v.kind = ValueKind::NoValue;
    } catch (const std::exception&) {
      v.kind = ValueKind::NoValue;  // a watch never ends the run
    }
    if (v.kind != ValueKind::NoValue && last_token) end = last_token->EndPos;
  }
  OutVariant out;
  if (v.kind != ValueKind::NoValue) watch_variant(v, out);
  if (WatchResultCallback cb = lib_.engine.watch_result) cb(&end, &out.get());
}

// Takes a start position and hands back the end of what was evaluated. It reads one term: at the a
// of a*b it yields the product, at the a of a+b only a. Function calls in the term really run. On
// false, position keeps its old value.
bool TInterpret::debugger_value(std::int32_t& position, VARIANT& value) {
  TokenTypeEdit* n = node_at(head_, position);
  if (!n) return false;
  TValue v;
  v.kind = ValueKind::NoValue;
  std::int32_t end = 0;
  {
    WalkSaver saver(cur_, next_, last_token);
    go_to(n);
    // Cleared so that a term that consumed nothing can be told from a real one; an old token would
    // supply a wrong end position.
    last_token = nullptr;
    try {
      term(v);
    } catch (const std::exception&) {
      return false;
    }
    if (v.kind == ValueKind::NoValue || !last_token) return false;
    end = last_token->EndPos;
  }
  store_debugger_value(lib_.engine, v, value);
  position = end;
  return true;
}

}  // namespace zenprs::engine
