// Expressions evaluated by the engine: operators, kinds, truncation,
// condition mode, and the arithmetic failures that end a run.
#include "engine_fixture.h"

namespace zenprs::testing {
namespace {

// Checks how the engine computes expressions by running short scripts built from tables. Each row
// is pasted into a fixed script that first gives a few variables known values, and the script is
// then compiled and run. Value and condition rows are judged by what debugprint printed, failure
// rows by the outcome of the run. A last test checks the position reported for an error.
struct ExprCase {
  const char* expression;  // printed with debugprint
  const char* printed;
};

class EngineExpressions : public EngineTest, public ::testing::WithParamInterface<ExprCase> {};

TEST_P(EngineExpressions, PrintsItsValue) {
  const ExprCase& c = GetParam();
  // The table rows rely on these values: i is 5, r is 0.5 and s is "ab".
  std::string src = std::string("var i : integer;\nvar r : real;\nvar s : string;\nbegin\n") +
                    "  i := 5; r := 0.5; s := \"ab\";\n  zp.debugprint(" + c.expression + ")\nend.";
  EXPECT_EQ(output_of(src), c.printed) << c.expression;
}

// Division cuts towards zero, so -7 div 2 is -3 and the remainder -1 keeps the sign. `and` and
// `or` work on bits (5 or 2 is 7, 6 and 3 is 2), but `not` is logical, so not 5 is 0. Equal
// operators group from the left: 12 div 5 mod 2 is 2 mod 2, which is 0.
const ExprCase kExpressions[] = {
    {"7 div 2", "3"},
    {"-7 div 2", "-3"},
    {"-7 mod 2", "-1"},
    {"7 / 2", "3.5"},
    {"\"ab\" + \"c\"", "abc"},
    {"s + \"c\" + s", "abcab"},
    // The kind of a sum is its left operand's: Integer, so printed truncated.
    {"1 + 2.5", "3"},
    {"r + 1", "1.5"},
    {"i * 2 + 1", "11"},
    {"i - 2 - 1", "2"},
    {"2 * i div 3", "3"},
    {"not 0", "1"},
    {"not 5", "0"},
    {"not true", "0"},
    {"5 or 2", "7"},
    {"6 and 3", "2"},
    {"true and 1", "1"},
    {"-i", "-5"},
    {"+i", "5"},
    {"(i + 1) * 2", "12"},
    {"i / 2 * 2", "5"},
    {"12 div 5 mod 2", "0"},
    {"1.5 * 2", "3"},
};

INSTANTIATE_TEST_SUITE_P(Table, EngineExpressions, ::testing::ValuesIn(kExpressions));

struct ConditionCase {
  const char* condition;
  bool truth;
};

class EngineConditions : public EngineTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(EngineConditions, ChoosesTheBranch) {
  const ConditionCase& c = GetParam();
  // Here i is 3, x is 0.5 and s is "abc", unlike the values in the expression script.
  std::string src = std::string("var i : integer;\nvar x : real;\nvar s : string;\nbegin\n") +
                    "  i := 3; x := 0.5; s := \"abc\";\n  if " + c.condition +
                    " then zp.debugprint(\"yes\") else zp.debugprint(\"no\")\nend.";
  EXPECT_EQ(output_of(src), c.truth ? "yes" : "no") << c.condition;
}

// A string that is a prefix of another sorts before it. `(x)` holds because 0.5 is tested as it
// is; cut to an integer it would be 0 and false.
const ConditionCase kConditions[] = {
    {"\"abc\" < \"abd\"", true},
    {"\"ab\" < \"abc\"", true},
    {"\"abc\" < \"ab\"", false},
    {"s = \"abc\"", true},
    {"s <> \"abc\"", false},
    {"3 = 3.0", true},
    {"i >= 3", true},
    {"i <= 2", false},
    {"i > 2", true},
    {"i < 3", false},
    {"i", true},
    {"i - 3", false},
    {"(x)", true},  // a parenthesised condition: x is non-zero
    // In condition mode the parenthesis is itself a condition: (i + 1) is
    // true (-1), which is not greater than 2.
    {"(i + 1) > 2", false},
    {"(i > 1) and (i < 5)", true},
    {"(i > 1) and (i > 5)", false},
    {"(i > 5) or (i = 3)", true},
    {"not (i = 3)", false},
};

INSTANTIATE_TEST_SUITE_P(Table, EngineConditions, ::testing::ValuesIn(kConditions));

struct FailureCase {
  const char* statement;
  const char* message;
};

class EngineArithmeticFailures : public EngineTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EngineArithmeticFailures, EndTheRunWithCodeZero) {
  const FailureCase& c = GetParam();
  // i is 0 for the divisions. The final debugprint must stay silent, which shows that the run
  // stopped at the failing statement.
  EngineCode code = compile(std::string("var i : integer;\nvar r : real;\nbegin\n  i := 0;\n  ") +
                            c.statement + ";\n  zp.debugprint(\"after\")\nend.");
  Outcome o = run(code.get());
  EXPECT_EQ(o.result, 100);
  // run() presets the code to -12345, so a 0 here was written by the engine.
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.message, c.message);
  EXPECT_TRUE(printed.empty());
}

// 0 / i is zero by zero and has its own message, apart from 1 / i. In the last two rows i grows to
// 1e24, beyond the 64-bit integer limit of about 9.2e18, so it cannot serve as an integer operand
// of `div` or `or`.
const FailureCase kFailures[] = {
    {"i := 1 div i", "Division by zero"},
    {"i := 1 mod i", "Division by zero"},
    {"r := 1 / i", "Floating point division by zero"},
    {"r := 0 / i", "Invalid floating point operation"},
    {"i := 1000000; i := i * i * i * i; i := i div 3", "Invalid floating point operation"},
    {"i := 1000000; i := i * i * i * i; i := i or 1", "Invalid floating point operation"},
};

INSTANTIATE_TEST_SUITE_P(Table, EngineArithmeticFailures, ::testing::ValuesIn(kFailures));

TEST_F(EngineTest, ErrorPositionIsTheTokenAfterTheFailingOperand) {
  // "begin i := 1 div 0; ..." : the run stops with the `;` current.
  EngineCode code = compile("var i : integer;\nbegin i := 1 div 0; i := 2 end.");
  Outcome o = run(code.get());
  ASSERT_EQ(o.result, 100);
  // Positions count the CR that compile() adds, so the search needs the converted text: the `;` is
  // at offset 36, reported as 37.
  std::string src = crlf("var i : integer;\nbegin i := 1 div 0; i := 2 end.");
  EXPECT_EQ(o.position, static_cast<std::int32_t>(src.find("; i := 2")) + 1);
}

}  // namespace
}  // namespace zenprs::testing
