// Debugging support: stepping and the break callback, watch evaluation,
// GetValue, error reports, variable-changed and watch-list callbacks.
#include "engine_fixture.h"

namespace zenprs::testing {
namespace {

// Runs small scripts with recording callbacks installed on the engine and checks what a debugger
// would be told. The callbacks are plain functions, so they reach the running test's record
// through one global pointer, which the fixture sets before a run and clears afterwards. A test
// queues its answers and hooks first, then compiles and runs, and last reads the recorded calls.
// The tests at the end use no debugger: they alter a compiled node list or its slot count by hand
// and check how the run ends.
struct BreakCall {
  std::int32_t movie, score, owner, start, end, error, kind, first;
  bool code_set;
};

struct Debugger {
  std::vector<BreakCall> calls;
  std::vector<std::int32_t> answers;  // consumed in order; 0 when used up
  // Handed to the engine only together with answer 3.
  std::int32_t watch_position = 0;
  std::vector<std::pair<std::int32_t, std::string>> watches;
  std::vector<std::string> changes;
  std::vector<std::string> list;
  // Runs before the answer to the same call is taken, so it may still change watch_position for
  // that call.
  std::function<void()> during_break;
};

Debugger* dbg = nullptr;

std::int32_t HOSTCALL on_break(std::int32_t movie, std::int32_t score, void* code, std::int32_t owner,
                               std::int32_t start, std::int32_t end, std::int32_t error,
                               std::int32_t kind, std::int32_t first, std::int32_t* position) {
  dbg->calls.push_back({movie, score, owner, start, end, error, kind, first, code != nullptr});
  // Error reports (kind 1) and the closing call with a null code do not run the hook, so it fires
  // only while a script is stopped at a statement.
  if (dbg->during_break && kind == 0 && code) dbg->during_break();
  std::int32_t answer = 0;
  if (!dbg->answers.empty()) {
    answer = dbg->answers.front();
    dbg->answers.erase(dbg->answers.begin());
  }
  if (answer == 3) *position = dbg->watch_position;
  return answer;
}

void HOSTCALL on_watch(std::int32_t* position, VARIANT* value) {
  dbg->watches.emplace_back(*position, zenhost::variant_text(*value));
}

// A change is kept as slot, an optional g for a global, and the value: "3=x" is local slot 3,
// "1g=1.5" is global slot 1.
void HOSTCALL on_changed(std::int32_t slot, VARIANT value, std::int32_t global) {
  dbg->changes.push_back(std::to_string(slot) + (global ? "g=" : "=") + zenhost::variant_text(value));
}

// The text itself is not kept, only whether there was any; the numbers follow as kind, array,
// index and global.
void HOSTCALL on_list(const char* text, std::int32_t kind, std::int32_t array, std::int32_t index,
                      std::int32_t global) {
  dbg->list.push_back((text ? "t" : "null") + std::string(" ") + std::to_string(kind) + " " +
                      std::to_string(array) + " " + std::to_string(index) + " " +
                      std::to_string(global));
}

class EngineDebug : public EngineTest {
 protected:
  EngineDebug() {
    dbg = &d;
    lib.engine.break_callback = &on_break;
    lib.engine.watch_result = &on_watch;
  }
  ~EngineDebug() override { dbg = nullptr; }

  // Repeats the text changes compile() makes, because the engine's positions refer to the changed
  // source. In kStepped the first line takes 18 characters with its CR LF and the two inserted
  // declarations take 42, so `begin` is at 60 and `i := 1` at 78, counted from 0. Only the first
  // match is found, so the searched text must be unique up to there.
  std::int32_t pos(const std::string& src, const std::string& what) {
    return static_cast<std::int32_t>(crlf(with_stand_ins(crlf(src))).find(what));
  }
  Debugger d;
};

const char* const kStepped = "var i : integer;\nbegin zp.break(); i := 1; i := i + 1 end.";

TEST_F(EngineDebug, BreakStartsSteppingBeforeEveryStatement) {
  EngineCode code = compile(kStepped, false, 42);
  Outcome r = run(code.get());
  EXPECT_EQ(r.result, 1);
  ASSERT_EQ(d.calls.size(), 3u);  // two statements, then the end of debugging
  EXPECT_EQ(d.calls[0].start, pos(kStepped, "i := 1"));
  // The range is one character long: it covers the target `i`, not the whole statement.
  EXPECT_EQ(d.calls[0].end, d.calls[0].start + 1);
  EXPECT_EQ(d.calls[0].first, 1);
  EXPECT_EQ(d.calls[0].owner, 42);
  EXPECT_EQ(d.calls[0].movie, kMovie);
  EXPECT_EQ(d.calls[0].score, kScore);
  EXPECT_EQ(d.calls[1].start, pos(kStepped, "i := i"));
  const BreakCall& last = d.calls[2];
  EXPECT_EQ(last.movie + last.score + last.owner + last.start + last.end + last.kind + last.first, 0);
  EXPECT_FALSE(last.code_set);
  EXPECT_EQ(last.error, -12345);  // the request's result code, untouched by a good run
}

TEST_F(EngineDebug, PositionsFarIntoALongScriptAreExact) {
  // Past 65535, where 16-bit positions would wrap to a plausible place.
  const std::string src =
      "var i : integer;\nbegin zp.break(); {-" + std::string(70000, 'x') + "-} i := 1 end.";
  EngineCode code = compile(src);
  EXPECT_EQ(run(code.get()).result, 1);
  ASSERT_FALSE(d.calls.empty());
  // The statement starts at 70083; cut to 16 bits that would be 4547, a place inside the comment.
  EXPECT_EQ(d.calls[0].start, pos(src, "i := 1"));
  EXPECT_GT(d.calls[0].start, 70000);
}

TEST_F(EngineDebug, AnswerOneStopsStepping) {
  d.answers = {1};
  EngineCode code = compile(kStepped);
  EXPECT_EQ(run(code.get()).result, 1);
  // Answer 1 also suppresses the closing call with the null code that ends a stepped run
  // otherwise.
  EXPECT_EQ(d.calls.size(), 1u);
}

TEST_F(EngineDebug, AnswerTwoAbortsWithBreakReportedAsSuccess) {
  // The 0 lets `i := 1` run and the 2 stops the run before the first debugprint, which is why
  // nothing is printed. The closing call finds the queue empty and gets 0.
  d.answers = {0, 2};
  EngineCode code = compile("var i : integer;\nbegin zp.break(); i := 1; zp.debugprint(i); zp.debugprint(2) end.");
  Outcome r = run(code.get());
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.code, 1000);
  EXPECT_EQ(r.message, "Break");
  EXPECT_TRUE(printed.empty());
  // Two statement calls and the end of debugging; no error report.
  ASSERT_EQ(d.calls.size(), 3u);
  EXPECT_EQ(d.calls[2].kind, 0);
  EXPECT_EQ(d.calls[2].error, 1000);
  EXPECT_EQ(lib.engine.last_error_code, 0);  // "Break" is no failure for geterr()
}

TEST_F(EngineDebug, AnswerThreeEvaluatesTheWatchAndAsksAgain) {
  const char* src = "var i : integer;\nvar a[1..2] : string;\nbegin i := 7; a[2] := \"w\"; zp.break(); i := 1 end.";
  // After each 3 the engine calls back for the same statement with first set to 0; the final 0
  // lets it go on.
  d.answers = {3, 3, 3, 0};
  d.watch_position = pos(src, "i := 7");
  EngineCode code = compile(src);
  // Second watch: the array element; third: a position where nothing starts.
  int asked = 0;
  d.during_break = [&] {
    ++asked;
    if (asked == 2) d.watch_position = pos(src, "a[2] :=");
    if (asked == 3) d.watch_position = 1;  // inside "var"
  };
  EXPECT_EQ(run(code.get()).result, 1);
  // Three watches were asked for but two results came: a position where nothing starts gives no
  // watch callback at all.
  ASSERT_EQ(d.watches.size(), 2u);
  EXPECT_EQ(d.watches[0].first, pos(src, "i := 7") + 1);
  EXPECT_EQ(d.watches[0].second, "7");
  // The position comes back just past the watched text: one past `i` above, and here one past the
  // closing bracket, so the index belongs to the watch.
  EXPECT_EQ(d.watches[1].first, pos(src, "] := \"w\"") + 1);
  EXPECT_EQ(d.watches[1].second, "w");
  ASSERT_GE(d.calls.size(), 4u);
  EXPECT_EQ(d.calls[0].first, 1);
  EXPECT_EQ(d.calls[1].first, 0);
  EXPECT_EQ(d.calls[3].first, 0);
}

TEST_F(EngineDebug, WatchOfSomethingThatCannotBeEvaluated) {
  const char* src = "var i : integer;\nbegin zp.break(); i := (1 + 2) end.";
  d.answers = {3, 0};
  d.watch_position = pos(src, "(1 + 2)");
  EngineCode code = compile(src);
  EXPECT_EQ(run(code.get()).result, 1);
  ASSERT_EQ(d.watches.size(), 1u);
  // An expression does start here, so unlike a position inside a word the callback is made, with
  // -1 and an empty value.
  EXPECT_EQ(d.watches[0].first, -1);
  EXPECT_EQ(d.watches[0].second, "<empty>");
}

TEST_F(EngineDebug, GetValueInsideTheBreakCallback) {
  const char* src = "var s : string;\nvar n : integer;\nbegin s := \"abc\"; n := 3; zp.break(); s := s + \"d\" end.";
  std::vector<std::string> seen;
  // p goes in as the start of the name and comes back one past it, so it has to be set again
  // before each lookup. Only one statement follows the break, so the hook runs once and leaves
  // exactly three entries.
  d.during_break = [&] {
    std::int32_t p = pos(src, "s + \"d\"");
    platform::Variant v;
    if (engine::get_value(lib, p, v.get())) seen.push_back(std::to_string(p) + ":" + zenhost::variant_text(v.get()));
    p = pos(src, "n := 3");
    platform::Variant w;
    if (engine::get_value(lib, p, w.get())) seen.push_back(std::to_string(p) + ":" + zenhost::variant_text(w.get()));
    p = 2;
    platform::Variant x;
    if (!engine::get_value(lib, p, x.get())) seen.push_back("none");
  };
  EngineCode code = compile(src);
  EXPECT_EQ(run(code.get()).result, 1);
  ASSERT_EQ(seen.size(), 3u);
  // The stop comes before the assignment runs, so s still reads "abc" and not "abcd".
  EXPECT_EQ(seen[0], std::to_string(pos(src, "s + \"d\"") + 1) + ":abc");
  EXPECT_EQ(seen[1], std::to_string(pos(src, "n := 3") + 1) + ":3");
  EXPECT_EQ(seen[2], "none");
  std::int32_t p = 0;
  platform::Variant v;
  EXPECT_FALSE(engine::get_value(lib, p, v.get()));  // outside a run
}

TEST_F(EngineDebug, FailedRunIsReportedThroughTheBreakCallback) {
  const char* src = "var i : integer;\nbegin i := 1 div 0 end.";
  EngineCode code = compile(src, false, 9);
  Outcome r = run(code.get());
  EXPECT_EQ(r.result, 100);
  // No break was requested: a failing run makes this call by itself, and no closing call follows
  // it.
  ASSERT_EQ(d.calls.size(), 1u);
  const BreakCall& c = d.calls[0];
  EXPECT_EQ(c.kind, 1);
  EXPECT_EQ(c.error, 0);
  EXPECT_EQ(c.start, pos(src, "end.") + 1);  // the token after the failing operand, 1-based
  // An error report gives one position in both fields, counted from 1, while the start in a
  // stepping call counts from 0.
  EXPECT_EQ(c.end, c.start);
  EXPECT_EQ(c.owner, 9);
  EXPECT_TRUE(c.code_set);
  EXPECT_EQ(lib.engine.last_error_position, 0);  // cleared after the report
  EXPECT_EQ(lib.engine.last_error_code, 0);
}

TEST_F(EngineDebug, VariableChangesAndDeclarationsReachTheDebugger) {
  lib.engine.variable_changed = &on_changed;
  lib.engine.watch_list = &on_list;
  EngineCode code = compile("var i : integer;\nvar a[1..2] : string;\nvar global g : real;\n"
                            "begin i := 4; a[2] := \"x\"; g := 1.5 end.",
                            true);
  EXPECT_EQ(run(code.get(), true).result, 1);
  // Local slots count from 1 and an array takes one for each element: i has slot 1, a[1] slot 2
  // and a[2] slot 3. Globals are numbered apart, so g is slot 1 again.
  EXPECT_EQ(d.changes, (std::vector<std::string>{"1=4", "3=x", "1g=1.5"}));
  // Two rows without text come first, one for globals and one for locals. The variables follow in
  // declaration order, the array with one row per element carrying its index.
  EXPECT_EQ(d.list, (std::vector<std::string>{"null -1 0 -1 1", "null -1 0 -1 0", "t 1 0 0 0",
                                              "t 4 1 1 0", "t 4 1 2 0", "t 2 0 0 1"}));
}

// --- damaged code lists never crash or hang ---

TEST_F(EngineTest, BackwardJumpIsAnError) {
  // The condition is false, so the then part has to be skipped; a jump back to Head would start
  // the list over again.
  EngineCode code = compile("var i : integer;\nbegin if 0 then i := 1; i := 2 end.");
  for (TokenTypeEdit* n = code->Head; n; n = n->Next)
    if (n->Kind == NodeKind::KwIf) n->Jump = code->Head;
  Outcome r = run(code.get());
  EXPECT_EQ(r.result, 100);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.message, "Invalid code list");
}

TEST_F(EngineTest, MissingJumpIsAnError) {
  EngineCode code = compile("var i : integer;\nbegin while i < 3 do i := i + 1 end.");
  // Without a jump the loop has nowhere to go once i reaches 3.
  for (TokenTypeEdit* n = code->Head; n; n = n->Next)
    if (n->Kind == NodeKind::KwWhile) n->Jump = nullptr;
  EXPECT_EQ(run(code.get()).message, "Invalid code list");
}

TEST_F(EngineTest, CaseLabelJumpingBackIsAnError) {
  EngineCode code = compile("begin case 5 of 1: zp.debugprint(1); 2: zp.debugprint(2); end end.");
  // The label 2 and the argument of debugprint(2) have the same kind and value; the test for a
  // jump picks out the label. The selector 5 matches neither label, so the search gets as far as
  // this one.
  for (TokenTypeEdit* n = code->Head; n; n = n->Next)
    if (n->Kind == NodeKind::Number && n->Value == 2 && n->Jump) n->Jump = code->Head;
  EXPECT_EQ(run(code.get()).message, "Invalid code list");
}

TEST_F(EngineTest, DeepNestingEndsTheRun) {
  EngineCode code = compile("var i : integer;\nbegin i := (1) end.");
  // Wrap the (1) in thousands more parentheses.
  TokenTypeEdit* open = nullptr;
  for (TokenTypeEdit* n = code->Head; n; n = n->Next)
    if (n->Kind == NodeKind::LParen) open = n;
  ASSERT_TRUE(open);
  // Only opening parentheses are added, 5001 with the first, so the nesting limit must be met
  // before the missing closing ones matter.
  for (int k = 0; k < 5000; ++k) {
    auto* l = new TokenTypeEdit;
    l->Kind = NodeKind::LParen;
    l->Next = open->Next;
    open->Next = l;
  }
  Outcome r = run(code.get());
  EXPECT_EQ(r.result, 100);
  EXPECT_EQ(r.message, "Code nested too deeply");
}

TEST_F(EngineTest, ImpossibleSlotCountsAndDeclarations) {
  EngineCode code = compile("var i : integer;\nbegin i := 1 end.");
  code->LocalSlots = 0x7fffffff;
  EXPECT_EQ(run(code.get()).message, "Out of memory");
  // One slot is enough for i, so the next failure can come only from the declaration that has lost
  // its type.
  code->LocalSlots = 1;
  for (TokenTypeEdit* n = code->Head; n; n = n->Next)
    if (n->Kind == NodeKind::KwInteger) n->Kind = NodeKind::Semicolon;
  EXPECT_EQ(run(code.get()).message, "Invalid code list");
}

TEST_F(EngineTest, WildSlotNumbersRaiseInvalidVariableIndex) {
  // Slot 1 is i. The loop goes on after a match, so each matching node gets the wild number, and
  // the run ends with code 1002 rather than the 0 of a damaged jump.
  EngineCode code = compile("var i : integer;\nbegin i := 1; zp.debugprint(i) end.");
  for (TokenTypeEdit* n = code->Head; n; n = n->Next)
    if (n->Kind == NodeKind::Ident && n->Code == 1) n->Code = -5;
  EXPECT_EQ(run(code.get()).code, 1002);
}

TEST_F(EngineTest, ListCutShortEndsQuietly) {
  EngineCode code = compile("var i : integer;\nbegin i := 1; i := 2; zp.debugprint(i) end.");
  // Cut the list after the first assignment's value.
  for (TokenTypeEdit* n = code->Head; n; n = n->Next)
    if (n->Kind == NodeKind::Number && n->Value == 1) {
      free_list(n->Next);
      // The tail has just been freed, so the link must go before the list is run or destroyed.
      n->Next = nullptr;
      break;
    }
  EXPECT_EQ(run(code.get()).result, 1);
}

}  // namespace
}  // namespace zenprs::testing
