// Messages of the call parsers: the common parser's four openings with the
// routine's name, the own parsers' openings with their labels, the variable
// argument, functions called as statements, calls inside conditions, and
// the parameter hints.
#include <gtest/gtest.h>

#include "catalogue_fixture.h"

namespace zenprs::testing {
namespace {

// Runs one row per test through CatalogueTest's helper. Where a row gives no text for the place,
// the error is expected at the final end.
class CallMessages : public CatalogueTest, public ::testing::WithParamInterface<CallCase> {};

// Uses the default owner 0, because no row in these tables refers to me.
TEST_P(CallMessages, CompileOrFailWithMessageNumberAndPosition) { check(GetParam()); }

// Problems surface at the token after the one that caused them: the missing parenthesis of pi is
// noticed at end, and the wrong type of mid's first argument at the comma behind it. Longer search
// texts such as ", 1, 2" or ", 2" pick the right comma when the body has several. Messages use the
// routine's name, and a Real is accepted where fillchar takes its count.
INSTANTIATE_TEST_SUITE_P(
    CommonFunctions, CallMessages,
    ::testing::Values(
        CallCase{"vr := pi()", nullptr, 0, nullptr},
        CallCase{"vr := pi", "variable, constant or CastMember expected!", 1033, nullptr},
        CallCase{"vr := pi(1)", ") expected in pi-function!", 1002, "1"},
        CallCase{"vs := mid(vs, 1)", ", expected in mid-function!", 1002, ")"},
        CallCase{"vs := mid(vs, 1, 2, 3)", ") expected in mid-function!", 1002, ", 3"},
        CallCase{"vs := mid(vs 1, 2)", ", expected in mid-function!", 1002, "1,"},
        CallCase{"vs := mid(1, 1, 2)", "Type mismatch in mid-function!", 1035, ", 1, 2"},
        CallCase{"vs := mid(vs, , 2)", "expression expected 2", 1017, ", 2"},
        CallCase{"vi := round(vi) + round(2.5) + trunc(vr)", nullptr, 0, nullptr},
        CallCase{"vs := MID(UCase(vs), strlen(vs) - 1, 2)", nullptr, 0, nullptr},
        CallCase{"vs := chr(65) + fillchar(3, vc) + fillchar(2.5, \"ab\")", nullptr, 0, nullptr},
        CallCase{"vi := assigned(vo) + assigned(vl)", nullptr, 0, nullptr},
        CallCase{"vi := assigned(vi)", "Type mismatch in assigned-function!", 1035, ")"},
        // A value without a fixed type is not in any parameter's set...
        CallCase{"vi := strlen(vl.Name)", "Type mismatch in strlen-function!", 1035, ")"},
        // ...the as-functions take it.
        CallCase{"vs := asstring(vl.Name)", nullptr, 0, nullptr},
        // A statement is no function.
        CallCase{"vi := refresh()", "No such function", 1030, "("}));

// These statements use the same wording as the functions above, with procedure in place of
// function. The message carries the name as the script wrote it, so mkdir and createdir each
// appear under their own. Debugprint takes numbers, characters and both string kinds but refuses
// an object.
INSTANTIATE_TEST_SUITE_P(
    CommonStatements, CallMessages,
    ::testing::Values(
        CallCase{"chdir(vs); stopsound(); stayontop(); raise(\"x\", 2)", nullptr, 0, nullptr},
        CallCase{"chdir(vi)", "Type mismatch in chdir-procedure!", 1035, ")"},
        CallCase{"chdir", "( expected in chdir-procedure!", 1001, nullptr},
        CallCase{"chdir(vs vs)", ") expected in chdir-procedure!", 1002, "vs)"},
        CallCase{"movestage(1 2)", ", expected in movestage-procedure!", 1002, "2"},
        CallCase{"stopsound(1)", ") expected in stopsound-procedure!", 1002, "1"},
        CallCase{"mkdir(\"a\"); createdir(\"b\")", nullptr, 0, nullptr},
        CallCase{"mkdir(1)", "Type mismatch in mkdir-procedure!", 1035, ")"},
        CallCase{"createdir(1)", "Type mismatch in createdir-procedure!", 1035, ")"},
        CallCase{"debugprint(vi); debugprint(vr); debugprint(vc); debugprint(vs); debugprint(vw)", nullptr,
                 0, nullptr},
        CallCase{"debugprint(vo)", "Type mismatch in debugprint-procedure!", 1035, ")"}));

// Here the labels are fixed texts with their own capitals, and some functions are called
// statements in them, such as GetKeyState. Without a parenthesis, refresh fails with a bare
// message and 1017, while loadmovie names itself and uses 1001. A missing variable is reported at
// the argument itself, unlike a wrong type, which is reported after it. Even a variable in
// parentheses is refused there.
INSTANTIATE_TEST_SUITE_P(
    OwnParsers, CallMessages,
    ::testing::Values(
        // Without arguments.
        CallCase{"refresh(); stay(); Break()", nullptr, 0, nullptr},
        CallCase{"refresh", "( expected", 1017, nullptr},
        CallCase{"refresh;", "( expected", 1017, ";"},
        CallCase{"refresh(1)", ") expected in refresh-statement!", 1002, "1"},
        CallCase{"minimize(vi)", ") expected in Minimize-statement!", 1002, "vi"},
        CallCase{"vi := getstagewindowx(1)", ") expected in GetStageWindowX-function!", 1002, "1"},
        CallCase{"vi := msggethwnd(vi)", ") expected in MSGGethWnd-statement!", 1002, "vi)"},
        // With arguments.
        CallCase{"loadmovie \"a\"", "( expected in LoadMovie-statement!", 1001, "\"a\""},
        CallCase{"loadmovie(1)", "Type mismatch in LoadMovie-statement!", 1035, ")"},
        CallCase{"loadmovie(\"a\" 1)", ") expected in LoadMovie-statement!", 1002, "1"},
        CallCase{"sendmessage(1 \"a\")", ", expected in SendMessage-statement!", 1002, "\"a\""},
        CallCase{"showhint(\"a\", 1, 2, 3)", ", expected in ShowHint-statement!", 1002, ")"},
        CallCase{"copycastmember(1, 2, 3, 4); deletecastmember(1, 2)", nullptr, 0, nullptr},
        CallCase{"deletecastmember(1, 2.5)", "Type mismatch in DeleteCastMember-statement!", 1035, ")"},
        // A function's own parser leaves the final `)` to the expression.
        CallCase{"vi := createfile(\"a\" 1)", ") expected", 1002, "1"},
        CallCase{"vi := writefile(1 2)", ", expected in WriteFile-function!", 1002, "2"},
        CallCase{"vi := writefile(1, \"a\") + writefile(1, 2.5) + writefile(vi, vc) + writefile(1, 1)", nullptr, 0,
                 nullptr},
        CallCase{"vi := writefile(1, vo)", "Type mismatch in WriteFile-function!", 1035, ")"},
        CallCase{"vi := getkeystate(\"a\")", "Type mismatch in GetKeyState-statement!", 1035, ")"},
        CallCase{"vi := getkeystate(1 2)", ") expected in GetKeyState-statement!", 1002, "2"},
        CallCase{"vs := timetostr(1)", "Type mismatch in TimeToStr-function!", 1035, ")"},
        CallCase{"vs := timetostr(time()) + datetostr(date())", nullptr, 0, nullptr},
        CallCase{"vi := daynumber(vi)", "Type mismatch in DayNumber-function!", 1035, ")"},
        CallCase{"vs := asstring(vo); vr := asreal(vs); vi := asinteger(vl.x); vo := asobject(vi); "
                 "vl := asoleobject(vw)",
                 nullptr, 0, nullptr},
        // The variable argument.
        CallCase{"vi := readfile(vi, vo) + readfile(1, va[2]) + readfile(1, vs)", nullptr, 0, nullptr},
        CallCase{"vi := readfile(1, 2)", "Variable required in ReadFile-function!", 1035, "2"},
        CallCase{"vi := readfile(1, \"x\")", "Variable required in ReadFile-function!", 1035, "\"x\""},
        CallCase{"vi := readfile(1, (vi))", "Variable required in ReadFile-function!", 1035, "(vi"},
        // Read as a single factor: an operator after it ends the call.
        CallCase{"vi := readfile(1, vi + 1)", ") expected", 1002, "+"},
        CallCase{"vi := lineinput(1, vs)", nullptr, 0, nullptr},
        CallCase{"vi := lineinput(1, vi)", "Type mismatch in LineInput-function!", 1035, ")"},
        CallCase{"vi := lineinput(1, \"x\")", "Variable required in LineInput-function!", 1035, "\"x\""},
        CallCase{"vi := lineinput(1, q)", "variable, constant or CastMember expected!", 1033, ")"}));

// A function may stand alone and its result is dropped. When its own parser rejects the arguments,
// the detailed message is replaced by "No such procedure!", placed where that parser stopped: at
// the closing parenthesis for strlen(vi), at the 2 for getkeystate(1 2). Createfile differs
// because its parser has already succeeded at the 1 and leaves the closing parenthesis to be
// checked afterwards.
INSTANTIATE_TEST_SUITE_P(
    FunctionsAsStatements, CallMessages,
    ::testing::Values(
        CallCase{"mid(vs, 1, 2); pi(); readfile(1, vs)", nullptr, 0, nullptr},
        CallCase{"mid(vs, 1)", "No such procedure!", 1029, ")"},
        CallCase{"strlen(vi)", "No such procedure!", 1029, ")"},
        CallCase{"readfile(1, 2)", "No such procedure!", 1029, "2"},
        CallCase{"getkeystate(1 2)", "No such procedure!", 1029, "2"},
        CallCase{"pi", "No such procedure!", 1029, nullptr},
        CallCase{"nosuch(1)", "No such procedure!", 1029, "("},
        CallCase{"vi(1)", "No such procedure!", 1029, "("},
        // Accepted by the function's parser, then `)` must follow.
        CallCase{"createfile(\"a\" 1)", ") expected", 1002, "1"}));

// The same doubled parentheses around a string compile in an assignment but fail in a condition,
// where the inner pair is expected to hold a Boolean. A call that yields a string is no condition
// either, and the error then falls on the word after it.
INSTANTIATE_TEST_SUITE_P(
    InConditions, CallMessages,
    ::testing::Values(
        CallCase{"if strlen(vs) > 1 then vi := 1", nullptr, 0, nullptr},
        CallCase{"if (strlen(vs) > 1) and (pos(\"a\", vs) = 0) then vi := 1", nullptr, 0, nullptr},
        CallCase{"while eof(vi) do vi := 1", nullptr, 0, nullptr},
        // Every parenthesis in a condition is a condition, arguments included.
        CallCase{"if strlen((\"abc\")) > 1 then vi := 1", "Boolean expression expected", 1010, "))"},
        CallCase{"vi := strlen((\"abc\"))", nullptr, 0, nullptr},
        CallCase{"if mid(vs, 1, 2) then vi := 1", "Boolean expression expected", 1010, "then"}));

// Sources that end inside a call.
struct OpenCase {
  // Has no place to expect, unlike CallCase, since the error lies where the text runs out.
  const char* body;
  const char* message;
  std::int32_t number;
};

std::ostream& operator<<(std::ostream& o, const OpenCase& c) { return o << c.body; }

class OpenCalls : public CatalogueTest, public ::testing::WithParamInterface<OpenCase> {};

// Passing true leaves off the closing end, so the source really stops after the parenthesis. The
// position is not checked.
TEST_P(OpenCalls, FailWithTheMessageForNothingAfterTheParenthesis) {
  const OpenCase& c = GetParam();
  CompileOutcome r = compile_body(c.body, 0, true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, c.message);
  EXPECT_EQ(r.number, c.number);
}

// The common parser stops mid( with an empty message and number 0, so a failed compile can look
// like success unless ok is consulted. The same text as a statement does get a message, because
// the unknown-procedure error replaces it.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenCalls,
    ::testing::Values(OpenCase{"refresh(", "( expected in refresh-statement!", 1017},
                      OpenCase{"vr := time(", "( expected in Time-function!", 1017},
                      OpenCase{"vi := getscorehandle(", "ScoreName expected in GetScoreHandle-function!", 1017},
                      OpenCase{"vi := setscorehandle(", "ScoreHandle expected in SetScoreHandle-function!", 1017},
                      OpenCase{"vi := getcastframe(", "CastMember name expected in GetCastFrame-statement!", 1017},
                      // Nothing of its own to say: the compile stops without a message.
                      OpenCase{"vs := mid(", "", 0},
                      OpenCase{"vs := mid(vs,", "", 0},
                      OpenCase{"mid(", "No such procedure!", 1029}));

// Reads the signatures that the test host collects in host.hints while compiling.
class CallHints : public CatalogueTest {};

// The hint goes out as soon as a call's parenthesis is reached, so the outer mid comes before the
// ucase nested in its arguments.
TEST_F(CallHints, EveryCallSendsItsSignatureAtItsParenthesisInCallOrder) {
  const std::string body = "vs := mid(ucase(vs), 1, 2)";
  ASSERT_TRUE(compile_body(body).ok);
  ASSERT_EQ(host.hints.size(), 2u);
  EXPECT_EQ(host.hints[0].text, "(Source : String; Offset : Integer; Length : Integer) : String");
  // Positions count from the start of the whole source, declarations included. Within the body the
  // two parentheses are at 9 and 15.
  EXPECT_EQ(host.hints[0].paren_index, body_offset() + static_cast<std::int32_t>(body.find('(')));
  EXPECT_EQ(host.hints[1].text, "(Source : String) : String");
  EXPECT_EQ(host.hints[1].paren_index, body_offset() + static_cast<std::int32_t>(body.find("(vs")));
}

// The call fails at its closing parenthesis because the third argument is missing. By then the
// hint has been sent, so it is there for a call still being typed.
TEST_F(CallHints, AFailingCallHasSentItsHintFirst) {
  EXPECT_FALSE(compile_body("vs := mid(vs, 1)").ok);
  ASSERT_EQ(host.hints.size(), 1u);
  EXPECT_EQ(host.hints[0].text, "(Source : String; Offset : Integer; Length : Integer) : String");
}

// Dropping the result does not change the signature: the return type is still shown. The offset of
// 2 is the length of pi.
TEST_F(CallHints, AFunctionCalledAsAStatementSendsTheFunctionsSignature) {
  ASSERT_TRUE(compile_body("pi()").ok);
  ASSERT_EQ(host.hints.size(), 1u);
  EXPECT_EQ(host.hints[0].text, "() : Real");
  EXPECT_EQ(host.hints[0].paren_index, body_offset() + 2);
}

// Two different reasons for silence: refresh is known but has no parenthesis to attach a hint to,
// and nosuch has one but no signature.
TEST_F(CallHints, NoHintWithoutParenthesisOrForAnUnknownName) {
  EXPECT_FALSE(compile_body("refresh;").ok);
  EXPECT_TRUE(host.hints.empty());
  EXPECT_FALSE(compile_body("nosuch(1)").ok);
  EXPECT_TRUE(host.hints.empty());
}

// Calls compile_code itself so that it can clear the callback in the parameters. Sending hints
// must be skipped then, for a function and a statement alike, without stopping the compile.
TEST_F(CallHints, NoHostCallbackStillCompilesCalls) {
  code.reset(create_code(0, (std::string(catalogue_decls()) + "vs := mid(vs, 1, 2); refresh() end.").c_str()));
  CompileParams p = host.params(kScore);
  p.host = nullptr;
  CompileOutcome r = compile_code(st, *code, p);
  EXPECT_TRUE(r.ok) << r.message;
}

}  // namespace
}  // namespace zenprs::testing
