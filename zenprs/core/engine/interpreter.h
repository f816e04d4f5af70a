// The execution engine: one TInterpret runs one compiled script by walking
// its code list in place. Statements are executed by a recursive-descent
// reader over the nodes; the Jump links skip branches and loop bodies.
// Expressions are evaluated on the same list by four routines (condition,
// simple expression, term, operand) that fill TValue records.
//
// Every failure is an exception: E_RunTimeError (the engine's own codes,
// code 0 for arithmetic, conversions and memory) or E_UserError (the
// script's `raise`). run() turns them into a result code and message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "code/code.h"
#include "host.h"
#include "interp/interpret_object.h"
#include "interp/run_time_error.h"
#include "interp/slots.h"
#include "interp/value.h"

namespace zenprs {
struct Library;
}

namespace zenprs::engine {

using interp::E_RunTimeError;
using interp::SlotTable;
using interp::TInterpretObject;
using interp::TValue;
using interp::ValueKind;

// The script's own failure, raised by `raise`(ErrorMsg, ErrorNumber).
class E_UserError : public std::runtime_error {
 public:
  E_UserError(std::int32_t code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  std::int32_t code() const noexcept { return code_; }

 private:
  std::int32_t code_;
};

// Results of a run.
enum : std::int32_t { kRunSucceeded = 1, kRunFailed = 100 };

// Kinds of a member reference (Part of the member access of a statement or
// operand): where the member sits and which number its name was resolved
// for.
struct MemberPlace;

class DecodedCode;

class TInterpret {
 public:
  // Fetches the movie's interpret object (info 10095). Nothing that can
  // fail is done here; run() makes the tables.
  TInterpret(Library& lib, std::int32_t movie, bool reset, std::int32_t global_slots,
             std::int32_t local_slots, TokenTypeEdit* head);
  // Writes back by-reference parameters and frees the local table.
  virtual ~TInterpret();
  TInterpret(const TInterpret&) = delete;
  TInterpret& operator=(const TInterpret&) = delete;

  // Runs the script: kRunSucceeded, or kRunFailed with result_code set and
  // the library's last error message and position recorded.
  std::int32_t run(std::int32_t& result_code);

  // --- state (fields in the order the engine's description gives) ---
  std::string index_text;  // collects entry names for getbaseindex
  std::int32_t decl_lo = 2, decl_hi = 0;  // bounds of the declaration being executed
  std::int32_t host_error = 0;            // filled by host callbacks when they fail
  TokenTypeEdit* last_token = nullptr;    // last node consumed by an operand
  bool condition_mode = false;
  SlotTable locals;
  std::int32_t local_count = 0;
  bool reset = false;
  std::int32_t score = 0;
  std::int32_t movie = 0;
  CodeObject* code = nullptr;
  bool stepping = false;
  TInterpretObject* object = nullptr;
  bool keep_alias = false;

  Library& library() { return lib_; }

  // --- walking the list ---
  TokenTypeEdit* current() const { return cur_; }
  NodeKind kind() const { return cur_ ? cur_->Kind : NodeKind{}; }
  bool at(NodeKind k) const { return cur_ && cur_->Kind == k; }
  void advance() {
    cur_ = next_;
    next_ = cur_ ? cur_->Next : nullptr;
  }
  // Makes n current (and the node after it next).
  void go_to(TokenTypeEdit* n) {
    cur_ = n;
    next_ = n ? n->Next : nullptr;
  }
  // Continues at a statement's Jump node. The link must lead forward from
  // `from`; a missing or backward link (a damaged list) is a run-time error,
  // so no list can make the engine loop where the script has no loop.
  void jump_from(TokenTypeEdit* from);

  // --- statements ---
  void statement();
  void statement_list();

  // --- expressions ---
  bool condition(TValue& a);
  void simple_expression(TValue& result);
  void term(TValue& result);
  void operand(TValue& result);
  // A subscript `[` expression `]` when one is current: the index truncated
  // toward zero, and true. Leaves the current token after `]`.
  bool subscript(std::int64_t& index);

  // --- variables (slot, global flag, optional subscript) ---
  void load(TValue& result, std::int32_t slot, bool global);
  void load(TValue& result, std::int32_t slot, bool global, std::int64_t index);
  void store(const TValue& value, std::int32_t slot, bool global);
  void store(const TValue& value, std::int32_t slot, bool global, std::int64_t index);

  // --- routines ---
  // Runs routine `number` with the current token on LParen; returns with it
  // on RParen. `statement`: called from a ProcCall.
  void call_routine(std::int32_t number, bool statement, TValue& result);
  // For raw routines: advance once and evaluate one simple expression.
  void next_argument(TValue& value);

  // --- the host ---
  // Calls the info callback (none set: 1005 "Function not assigned").
  void info(std::int32_t code, InfoRecord& record);
  void info(std::int32_t code, InfoRecord& record, std::int32_t with_score);
  // A host function returned failure: "ERROR" with the host's code.
  [[noreturn]] void raise_host_error();
  // A host function is missing.
  [[noreturn]] static void raise_not_assigned();

  // --- debugging ---
  // GetValue: evaluates one term at the first node starting at `position`.
  // False when there is no such node, nothing was evaluated or evaluation
  // failed; otherwise `position` becomes the end of the last node consumed.
  bool debugger_value(std::int32_t& position, VARIANT& value);

 private:
  friend struct MemberAccess;
  friend struct DecodedRun;

  // Runs the statement at the current node from the decoded form and
  // leaves the walk after it; false when the walk must run it.
  bool run_decoded();

  void prepare();
  void header_and_declarations();
  void declaration(bool global);
  void compound();
  void break_check();
  void watch(std::int32_t position);
  bool watch_operand(TValue& result);

  void assignment();
  void if_statement();
  void while_statement();
  void for_statement();
  void case_statement();
  void label(TValue& value);  // a case label's value
  void try_statement();
  void proc_call();

  void member_statement();
  void member_operand(TValue& result);
  void ole_statement();
  void ole_operand(TValue& result);
  void cast_object_operand(TValue& result, bool after_score);

  // A number literal or an unsubscripted number variable that is a whole
  // term (no MulOp after it): its number, consumed as operand() would.
  // False, with nothing consumed, for anything else.
  bool number_term(double& value, ValueKind& kind);
  // The same for an operand wherever it stands.
  bool number_operand(double& value, ValueKind& kind);
  // The `+`, `-`, `or` operators after a simple expression's first term.
  void additive_tail(TValue& result);
  // The tests of both for node n at nesting `depth`, consuming nothing:
  // the operand's last node, or null.
  TokenTypeEdit* number_term_at(TokenTypeEdit* n, double& value, ValueKind& kind, int depth) const;
  TokenTypeEdit* number_operand_at(TokenTypeEdit* n, double& value, ValueKind& kind, int depth) const;
  // Array variable n with one number term as subscript: its `]` and the
  // element, or null.
  [[gnu::noinline]] TokenTypeEdit* number_element_at(TokenTypeEdit* n, const SlotTable& table,
                                                     std::int32_t count, const TValue*& element,
                                                     int depth) const;

  void variable_changed(std::int32_t slot, const TValue& value, bool global);
  [[noreturn]] static void raise_damaged();

  // Jumps already proven to lead forward, so a loop pays the walk once.
  struct CheckedJump {
    const TokenTypeEdit* from;
    const TokenTypeEdit* target;
  };
  static constexpr std::size_t kCheckedJumps = 64;
  CheckedJump checked_jumps_[kCheckedJumps] = {};

  Library& lib_;
  std::shared_ptr<DecodedCode> decoded_;  // none: the walk runs everything
  TokenTypeEdit* cur_ = nullptr;
  TokenTypeEdit* next_ = nullptr;
  TokenTypeEdit* head_ = nullptr;
  std::int32_t global_slots_ = 0;
  std::int32_t local_slots_ = 0;
  int depth_ = 0;  // nested statements and operands
};

// Deepest nesting of statements and operands a run accepts: well above
// what the compiler accepts (Parser::kMaxNesting), so compiled code stays
// below it and only a damaged list reaches it; the nesting test checks
// that both hold and that it fits a 1 MB stack.
constexpr int kMaxRunNesting = 2000;

// Largest slot table a run makes (a damaged list may ask for any number).
constexpr std::int32_t kMaxSlots = 1 << 22;

}  // namespace zenprs::engine
