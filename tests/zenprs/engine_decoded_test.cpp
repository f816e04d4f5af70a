// The decoded form of a code list: made on the first run and kept with the
// code object, dropped whenever the list can change, never used on the
// reference walk. (What the two paths do is compared by the whole engine
// suite, which ctest runs on both, and by fuzz/engine_paths.)
#include "engine/decoded.h"
#include "engine_fixture.h"

namespace zenprs::testing {
namespace {

class EngineDecoded : public EngineTest {
 protected:
  ~EngineDecoded() override { lib.engine.reference_walk = saved_walk_; }
  void SetUp() override {
    saved_walk_ = lib.engine.reference_walk;
    lib.engine.reference_walk = false;
  }

  // Runs the object; everything printed so far in the test.
  std::string output_of_code(CodeObject& code) {
    Outcome o = run(&code);
    EXPECT_EQ(o.result, 1) << o.message;
    return joined();
  }

  // The first node of kind k.
  static TokenTypeEdit* first_of(CodeObject& code, NodeKind k) {
    for (TokenTypeEdit* n = code.Head; n; n = n->Next)
      if (n->Kind == k) return n;
    return nullptr;
  }

 private:
  bool saved_walk_ = false;
};

const char* const kLoop =
    "var i : integer;\nvar x : integer;\n"
    "begin x := 0; for i := 1 to 5 do x := x + i; zp.debugprint(x) end.";

TEST_F(EngineDecoded, MadeOnTheFirstRunAndKeptForTheNext) {
  EngineCode code = compile(kLoop);
  EXPECT_EQ(code->Decoded, nullptr);
  EXPECT_EQ(output_of_code(*code), "15");
  ASSERT_NE(code->Decoded, nullptr);
  std::shared_ptr<engine::DecodedCode> first = code->Decoded;
  EXPECT_GE(first->statement_at(first_of(*code, NodeKind::KwFor)), 0);
  EXPECT_EQ(output_of_code(*code), "15|15");
  EXPECT_EQ(code->Decoded, first);
}

TEST_F(EngineDecoded, ReferenceWalkMakesNone) {
  lib.engine.reference_walk = true;
  EngineCode code = compile(kLoop);
  EXPECT_EQ(output_of_code(*code), "15");
  EXPECT_EQ(code->Decoded, nullptr);
}

TEST_F(EngineDecoded, DroppedByANewCompile) {
  EngineCode code = compile(kLoop);
  output_of_code(*code);
  ASSERT_NE(code->Decoded, nullptr);
  std::weak_ptr<engine::DecodedCode> old = code->Decoded;
  ASSERT_TRUE(host.compile(*code, kScore, true).ok);
  EXPECT_EQ(code->Decoded, nullptr);
  EXPECT_TRUE(old.expired());
}

TEST_F(EngineDecoded, DroppedWhenKeepAliasRewritesANode) {
  EngineCode code = compile(
      "var o : object;\nvar i : integer;\n"
      "begin for i := 1 to 2 do i := i; zp.beginkeepalias(); o := Cast1; o.visible := 1 end.");
  ASSERT_EQ(run(code.get()).result, 1);
  // The run decoded the loop, then rewrote the member node: the form goes.
  EXPECT_EQ(code->Decoded, nullptr);
  ASSERT_NE(first_of(*code, NodeKind::Property), nullptr);
  ASSERT_EQ(run(code.get()).result, 1);
  EXPECT_NE(code->Decoded, nullptr);  // made again for the rewritten list
}

std::vector<std::string> changes;

void HOSTCALL on_changed(std::int32_t slot, VARIANT value, std::int32_t) {
  changes.push_back(std::to_string(slot) + "=" + zenhost::variant_text(value));
}

// Who hears of changed variables still runs on the decoded form.
TEST_F(EngineDecoded, VariableChangedCallbackKeepsTheDecodedForm) {
  changes.clear();
  lib.engine.variable_changed = &on_changed;
  EngineCode code = compile("var i : integer;\nvar x : integer;\nbegin for i := 1 to 2 do x := x + i end.");
  ASSERT_EQ(run(code.get()).result, 1);
  lib.engine.variable_changed = nullptr;
  ASSERT_NE(code->Decoded, nullptr);
  EXPECT_GE(code->Decoded->statement_at(first_of(*code, NodeKind::KwFor)), 0);
  EXPECT_EQ(changes, (std::vector<std::string>{"1=1", "2=1", "1=2", "2=3", "1=3"}));
}

// Statements the decoder leaves alone run on the walk; those inside them
// are decoded on their own.
TEST_F(EngineDecoded, WalkedStatementsDecodeTheirInnerStatements) {
  EngineCode code = compile(
      "var i : integer;\nvar x : integer;\n"
      "begin try for i := 1 to 3 do x := x + i except x := 0; zp.debugprint(x) end.");
  EXPECT_EQ(output_of_code(*code), "6");
  ASSERT_NE(code->Decoded, nullptr);
  EXPECT_LT(code->Decoded->statement_at(first_of(*code, NodeKind::KwTry)), 0);
  EXPECT_GE(code->Decoded->statement_at(first_of(*code, NodeKind::KwFor)), 0);
}

}  // namespace
}  // namespace zenprs::testing
