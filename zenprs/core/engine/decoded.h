// The decoded form of a code list: the statements the engine runs often,
// read once into compact records (resolved slots, literal values, routine
// rows, jump targets) and run without re-reading the nodes. The list stays
// the compiled form; this is a cache kept with the code object and dropped
// whenever the list can change.
//
// Decoding is per statement and lazy: the walk asks for the statement at
// its current node; a statement the decoder does not understand completely
// (member access, automation, `try`, raw routines, anything irregular) is
// marked as such and walked, and its inner statements are asked for in
// turn. Every decoded record keeps the node the walk would stand on when
// the operation fails, so error positions, stepping and the break callback
// see the same nodes as the walk.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "code/code.h"
#include "interp/value.h"

namespace zenprs {
struct Routine;
}

namespace zenprs::engine {

// Expression records. Binary chains are left-leaning trees, which evaluate
// in the walk's order (left to right, one fresh value per right operand).
enum class XOp : std::uint8_t {
  Number,     // literal `number`, kind `kind`
  String,     // literal text `text`
  Var,        // plain variable `slot`
  Element,    // `slot`[a]; `at2` is the `]`
  Paren,      // (a)
  CondParen,  // (a rel b) inside a condition: Real -1 or 0; b < 0 without rel
  Not,        // not a
  Negate,     // -a (a leading sign)
  Call,       // built-in function `routine` over args [a, a + b) of the argument list
  Add,        // a + b
  Subtract,   // a - b
  Or,         // a or b
  Mul,        // a `code` b (a MulOp)
};

struct XRec {
  XOp op;
  std::uint8_t code = 0;      // MulOp or RelOp code
  bool global = false;
  bool numeric = false;       // can be computed on numbers alone (no text, no call)
  interp::ValueKind kind = interp::ValueKind::Empty;
  std::int32_t slot = 0;
  std::int32_t a = -1, b = -1;
  const XRec* pa = nullptr;  // records a and b (records never move)
  const XRec* pb = nullptr;
  double number = 0;
  TokenTypeEdit* at = nullptr;   // the walk's node when this fails
  TokenTypeEdit* at2 = nullptr;  // a second such node (the `]` of an element)
  const Routine* routine = nullptr;
  const std::string* text = nullptr;   // the StringLit's text, in the list
};

enum class SOp : std::uint8_t { Empty, Assign, Compound, If, While, For, Case, Call };

// A condition: `a` alone (true when non-zero) or `a rel b`.
struct Condition {
  std::int32_t a = -1, b = -1;
  const XRec* pa = nullptr;
  const XRec* pb = nullptr;
  std::uint8_t rel = 0;
};

// One case label: lo, or lo..hi; `body` is the statement after its `:`.
struct SRec;

struct CaseLabel {
  std::int32_t lo = -1, hi = -1;
  std::int32_t body = -1;
  const XRec* plo = nullptr;
  const XRec* phi = nullptr;
  const SRec* pbody = nullptr;
  bool literal = false;  // lo (and hi) are number literals: `low`, `high`
  double low = 0, high = 0;
};

struct SRec {
  SOp op;
  bool global = false;
  bool down = false;           // for: downto
  bool literal_limit = false;  // for: a number literal before `do`
  bool literal_labels = false; // case: every label a number literal
  std::int8_t step = 0;        // assign: v := v + n (1) or v := v - n (-1), n `step_value`
  double step_value = 0;
  std::int32_t slot = 0;
  std::int32_t sub = -1;       // subscript expression, -1 without
  std::int32_t value = -1;     // assigned / first value, case selector
  std::int32_t limit = -1;     // for: the limit
  std::int32_t body = -1;      // while/for body, if: then, case: else
  std::int32_t other = -1;     // if: else
  Condition cond;              // if, while
  const XRec* psub = nullptr;    // the records of sub, value, limit, body, other
  const XRec* pvalue = nullptr;
  const XRec* plimit = nullptr;
  const SRec* pbody = nullptr;
  const SRec* pother = nullptr;
  std::int32_t first = 0, count = 0;  // call: its arguments in the list
  std::vector<const SRec*> children;  // compound
  std::vector<CaseLabel> labels;      // case, in order
  double limit_value = 0;
  const Routine* routine = nullptr;
  TokenTypeEdit* node = nullptr;   // first node (stepping, the break callback)
  TokenTypeEdit* sub_end = nullptr;   // the `]` of the target's subscript
  TokenTypeEdit* value_end = nullptr; // node after `value` / the call's `)`
  TokenTypeEdit* limit_node = nullptr;  // for: first node of the limit
  TokenTypeEdit* limit_end = nullptr;   // for: node after the limit (`do`)
  TokenTypeEdit* body_end = nullptr;    // for: node after the body
  TokenTypeEdit* end = nullptr;    // where the walk continues after the statement
  std::int32_t need = 1;  // nesting levels the walk would use (statements and operands)
};

class DecodedCode {
 public:
  explicit DecodedCode(const TokenTypeEdit* head) : head_(head) {}
  DecodedCode(const DecodedCode&) = delete;
  DecodedCode& operator=(const DecodedCode&) = delete;

  const TokenTypeEdit* head() const { return head_; }

  // The decoded statement starting at n, decoding it on first request;
  // -1 when the walk runs it.
  std::int32_t statement_at(TokenTypeEdit* n);

  const SRec& stmt(std::int32_t i) const { return stmts_[static_cast<std::size_t>(i)]; }
  const XRec& expr(std::int32_t i) const { return exprs_[static_cast<std::size_t>(i)]; }
  const XRec* expr_or_null(std::int32_t i) const { return i < 0 ? nullptr : &expr(i); }
  const SRec* stmt_or_null(std::int32_t i) const { return i < 0 ? nullptr : &stmt(i); }
  std::int32_t list(std::int32_t i) const { return lists_[static_cast<std::size_t>(i)]; }

 private:
  friend class Decoder;

  // Open addressing from a statement's first node to its record (or -1).
  struct Slot {
    const TokenTypeEdit* key = nullptr;
    std::int32_t value = -1;
  };
  const std::int32_t* find(const TokenTypeEdit* n) const;
  void remember(const TokenTypeEdit* n, std::int32_t value);
  static std::size_t hash(const TokenTypeEdit* n);

  const TokenTypeEdit* head_;
  std::vector<Slot> table_;
  std::size_t used_ = 0;
  // Deques: a nested run of the same code may decode more statements while
  // an outer run holds records, and a deque keeps them where they are.
  std::deque<SRec> stmts_;
  std::deque<XRec> exprs_;
  std::deque<std::int32_t> lists_;
};

}  // namespace zenprs::engine
