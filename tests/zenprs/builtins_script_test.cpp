// The string, number, date and dialog routines called from compiled
// scripts: the compiler's catalogue, the engine's argument evaluation and
// the routines meet here.
#include "engine_fixture.h"

#ifndef _WIN32
#include "platform/posix_dialog.h"
#endif

namespace zenprs::testing {
namespace {

// The expression is pasted into a script as source text, so quotes inside it are script quotes.
struct PrintCase {
  const char* expression;  // printed with debugprint
  const char* printed;
};

class BuiltinScripts : public EngineTest, public ::testing::WithParamInterface<PrintCase> {};

// Every result passes through debugprint, so a row checks the printed form and not the value's
// kind.
TEST_P(BuiltinScripts, PrintsTheResult) {
  const PrintCase& c = GetParam();
  const std::string src = std::string("begin\n  debugprint(") + c.expression + ")\nend.";
  EXPECT_EQ(output_of(src), c.printed) << c.expression;
}

// Positions count from 1: mid("abcdef", 3, 2) starts at "c". Numbers print with 15 significant
// digits, as 1/3 and pi show. Dates are day numbers whose fraction is the time of day; 36525.5 is
// noon on 31 December 1999, a Friday, and dayofweek gives 6 with Sunday as 1. ucase leaves byte
// 233 unchanged. random can have a row here because random(1) has 0 as its one possible result.
const PrintCase kCalls[] = {
    {"left(\"abc\", 5)", "abc"},
    {"right(\"abc\", 2)", "bc"},
    {"mid(\"abcdef\", 3, 2)", "cd"},
    {"trim(chr(9) + \" x \" + chr(10))", "x"},
    {"ucase(\"ab\" + chr(233))", "AB\xE9"},
    {"lcase(\"AbC\")", "abc"},
    {"strlen(\"hello\")", "5"},
    {"pos(\"lo\", \"hello\")", "4"},
    {"posx(\"hello\", \"foo,he*,bar\")", "5"},
    {"posx(\"hello\", \"he*x\")", "0"},
    {"find(\"l+\", \"hello\", 1)", "3"},
    {"replace(\"a+\", \"x\", \"caaab\")", "cxb"},
    {"fillchar(3, \"xy\")", "xxx"},
    {"ord(\"A\")", "65"},
    {"chr(65)", "A"},
    {"str(asinteger(2.5))", "2.5"},  // str takes an Integer, whose number may have a fraction
    {"str(asinteger(1 / 3))", "0.333333333333333"},
    {"hex(255)", "FF"},
    {"hex(-1)", "FFFFFFFF"},
    {"num(\"$1F\")", "31"},
    {"num(\"2.5\") * 2", "5"},  // Integer kind, fraction kept
    {"round(2.5)", "2"},
    {"round(-2.5)", "-2"},
    {"trunc(-2.7)", "-2"},
    {"sqrt(16)", "4"},
    {"power(2, 10)", "1024"},
    {"abs(-3)", "3"},
    {"frac(2.75)", "0.75"},
    {"pi()", "3.14159265358979"},
    {"asinteger(2.5) * 2", "5"},
    {"asreal(7)", "7"},
    {"datetostr(36525.5)", "31-12-1999"},
    {"dayofweek(36525.5)", "6"},
    {"widetostring(stringtowide(\"abc\"))", "abc"},
    {"random(1)", "0"},
};

INSTANTIATE_TEST_SUITE_P(Table, BuiltinScripts, ::testing::ValuesIn(kCalls));

// The statement may assign to i or r, which the test declares for every row.
struct FailCase {
  const char* statement;
  const char* message;
};

class BuiltinScriptFailures : public EngineTest, public ::testing::WithParamInterface<FailCase> {};

// Result 100 with code 0 is how a routine's own failure ends a run, so the message carries the
// detail.
TEST_P(BuiltinScriptFailures, EndTheRunWithCode0) {
  const FailCase& c = GetParam();
  EngineCode code = compile(std::string("var i : integer;\nvar r : real;\nbegin\n  ") + c.statement +
                            "\nend.");
  Outcome o = run(code.get());
  EXPECT_EQ(o.result, 100);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.message, c.message);
}

// Messages can include the input, as num does with 'abc', or a prefix before the engine's reason,
// as find does.
const FailCase kFailures[] = {
    {"r := ln(0)", "Floating point division by zero"},
    {"r := sqrt(-1)", "Invalid floating point operation"},
    {"r := exp(1000)", "Floating point overflow"},
    {"i := num(\"abc\")", "'abc' is not a valid floating point value"},
    {"i := find(\"(\", \"abc\", 1)", "Invalid regular expression: missing )"},
};

INSTANTIATE_TEST_SUITE_P(Table, BuiltinScriptFailures, ::testing::ValuesIn(kFailures));

class BuiltinScriptRuns : public EngineTest {};

// The second print shows that the run goes on after the handler instead of ending with the
// failure.
TEST_F(BuiltinScriptRuns, FailureIsCaughtByTry) {
  EXPECT_EQ(output_of("var i : integer;\nbegin\n  try i := num(\"x\") except debugprint(\"caught\");\n"
                      "  debugprint(\"after\")\nend."),
            "caught|after");
}

// The unused String must neither be printed nor disturb the statement that follows.
TEST_F(BuiltinScriptRuns, FunctionCalledAsAStatementDropsItsResult) {
  EXPECT_EQ(output_of("begin\n  mid(\"abc\", 1, 2);\n  debugprint(\"done\")\nend."), "done");
}

#ifndef _WIN32
TEST_F(BuiltinScriptRuns, DialogAnswerReachesTheScript) {
  std::string shown;
  // The responder answers in place of a user and writes to a local by reference, so it must not
  // outlive this test.
  platform::posix::set_dialog_responder([&](const platform::posix::DialogRequest& r) {
    shown = r.message;
    return static_cast<int>(platform::kDialogNo);
  });
  // EXPECT rather than ASSERT, so that the responder is removed even when the answer is wrong. The
  // 7 is the value of kDialogNo arriving as a script number.
  EXPECT_EQ(output_of("begin\n  debugprint(dialog(\"Save?\", 3, 4))\nend."), "7");
  platform::posix::set_dialog_responder(nullptr);
  EXPECT_EQ(shown, "Save?");
}
#endif

}  // namespace
}  // namespace zenprs::testing
