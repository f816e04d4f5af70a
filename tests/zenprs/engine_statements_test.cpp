// Statements: loops, case, try and raise, arrays and subscripts, header
// parameters in and out, declarations.
#include "engine_fixture.h"

namespace zenprs::testing {
namespace {

// Checks what statements do by running whole scripts and comparing what they print, or the code
// and message they fail with. Two tables hold the plain cases, each row becoming a test of its
// own; output is joined with a bar between printed values. The tests after the tables cover what a
// script shares with its caller: parameters pushed on the movie's stack before a run, variants
// passed by reference and written back at its end, and globals that stay with the movie from one
// run to the next. Whether a run starts those globals afresh depends on its reset flag, so the
// order of runs matters there.
struct ScriptCase {
  const char* name;
  const char* source;
  const char* printed;
};

class EngineScripts : public EngineTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(EngineScripts, Print) {
  const ScriptCase& c = GetParam();
  EXPECT_EQ(output_of(c.source), c.printed) << c.name;
}

// A for loop steps its variable after each pass and tests it again, so it ends one step beyond the
// limit: 3 downto 3 prints 3 and leaves 2. Setting the variable in the body counts: 1 becomes 1 +
// 3, is stepped to 5, then 9, then 13 ends the loop. In the sums row, y is 2.5 / 2 + 1 - 2.5 =
// -0.25, and 1 + 2 or 4 is 3 or 4, which is 7. In the subscript row, a[3] is 7 + 5 * 2 - 5 = 12,
// then a[5 - 4] gets 7 * 5 = 35.
const ScriptCase kScripts[] = {
    {"for counts up", "var i : integer;\nbegin for i := 1 to 3 do zp.debugprint(i) end.", "1|2|3"},
    {"for from 1 to 0 never runs",
     "var i : integer;\nbegin for i := 1 to 0 do zp.debugprint(i); zp.debugprint(\"after\") end.",
     "after"},
    {"for 3 downto 3 runs once",
     "var i : integer;\nbegin for i := 3 downto 3 do zp.debugprint(i); zp.debugprint(i) end.", "3|2"},
    {"for downto", "var i : integer;\nbegin for i := 3 downto 1 do zp.debugprint(i) end.", "3|2|1"},
    {"variable set in the body is reloaded",
     "var i : integer;\nbegin for i := 1 to 5 do begin zp.debugprint(i); i := 10 end; "
     "zp.debugprint(i) end.",
     "1|11"},
    {"limit evaluated before the test and before every pass",
     "var i : integer;\nvar n : integer;\nbegin n := 3;\n"
     "for i := 1 to n do begin zp.debugprint(i); n := n - 1 end end.",
     // passes: limit 3 (test), then 3 (i=1 -> n 2), 2 (i=2 -> n 1), 1 stops after i=3? no:
     // pass 1 re-reads n=3, prints 1, n=2, i=2 <= 3; pass 2 re-reads n=2, prints 2, n=1,
     // i=3 > 2 ends.
     "1|2"},
    {"for over a global", "var global g : integer;\nbegin for g := 2 to 3 do zp.debugprint(g) end.",
     "2|3"},
    {"for over an array element",
     "var a[1..3] : integer;\nbegin for a[2] := 1 to 2 do zp.debugprint(a[2]) end.", "1|2"},
    {"while", "var i : integer;\nbegin i := 0; while i < 3 do i := i + 1; zp.debugprint(i) end.", "3"},
    {"while false", "begin while 0 do zp.debugprint(1); zp.debugprint(2) end.", "2"},
    {"nested loops",
     "var i : integer;\nvar j : integer;\nvar n : integer;\n"
     "begin n := 0; for i := 1 to 3 do for j := 1 to 4 do n := n + i * j; zp.debugprint(n) end.",
     "60"},
    {"if else chain",
     "var i : integer;\nbegin for i := 1 to 3 do if i = 1 then zp.debugprint(\"one\") "
     "else if i = 2 then zp.debugprint(\"two\") else zp.debugprint(\"many\") end.",
     "one|two|many"},
    {"if without else before a semicolon",
     "begin if 0 then zp.debugprint(1); zp.debugprint(2) end.", "2"},
    {"case picks the range branch",
     "var i : integer;\nbegin i := 2;\ncase i of 1: zp.debugprint(\"one\"); 2..4: zp.debugprint(\"range\"); "
     "else zp.debugprint(\"else\"); end; zp.debugprint(\"after\") end.",
     "range|after"},
    {"case else",
     "var i : integer;\nbegin i := 9;\ncase i of 1: zp.debugprint(\"one\"); 2..4: zp.debugprint(\"range\"); "
     "else zp.debugprint(\"else\"); end end.",
     "else"},
    {"case without match or else",
     "var i : integer;\nbegin i := 9;\ncase i of 1: zp.debugprint(\"one\"); end; zp.debugprint(\"after\") end.",
     "after"},
    {"case label list",
     "var i : integer;\nbegin for i := 1 to 5 do case i of 1, 3, 5: zp.debugprint(\"odd\"); 2, 4: "
     "zp.debugprint(\"even\"); end end.",
     "odd|even|odd|even|odd"},
    {"case string range",
     "var s : string;\nbegin s := \"x\";\ncase s of \"a\"..\"z\": zp.debugprint(\"letter\"); else "
     "zp.debugprint(\"other\"); end end.",
     "letter"},
    {"case string labels",
     "var s : string;\nbegin s := \"b\";\ncase s of \"a\": zp.debugprint(1); \"b\", \"c\": zp.debugprint(2); "
     "end end.",
     "2"},
    {"case real selector with integer labels",
     "var r : real;\nbegin r := 2.5;\ncase r of 1..2: zp.debugprint(1); 2..3: zp.debugprint(2); end end.",
     "2"},
    {"case empty branch", "begin case 1 of 1: ; 2: zp.debugprint(2); end; zp.debugprint(3) end.", "3"},
    {"raise inside try runs the except part",
     "begin try zp.raise(\"m\", 7) except zp.debugprint(\"caught\"); zp.debugprint(\"on\") end.",
     "caught|on"},
    {"try without failure skips except",
     "begin try zp.debugprint(1) except zp.debugprint(2); zp.debugprint(3) end.", "1|3"},
    {"try without except continues after it",
     "begin try zp.raise(\"m\", 1); zp.debugprint(\"after\") end.", "after"},
    {"failure inside a nested statement of try",
     "var i : integer;\nbegin try begin i := 1; i := i div 0; zp.debugprint(\"no\") end except "
     "zp.debugprint(i) end.",
     "1"},
    {"error code and message of an absorbed failure are not the last error",
     "begin try zp.raise(\"m\", 5) except zp.debugprint(zf.geterr()) end.", "0"},
    {"condition mode ends with an absorbed failure",
     "var i : integer;\nbegin i := 0; try if (1 div i) > 0 then i := 1 except "
     "zp.debugprint((2 + 3) * 2) end.",
     "10"},
    {"array elements",
     "var a[1..3] : integer;\nvar i : integer;\n"
     "begin for i := 1 to 3 do a[i] := i * i; zp.debugprint(a[1] + a[2] + a[3]) end.",
     "14"},
    {"array subscripts are truncated",
     "var a[1..3] : string;\nvar i : integer;\nbegin i := 1 + 1.9; a[i] := \"two\"; zp.debugprint(a[2]) end.", "two"},
    {"subscript 0 addresses the slot before the array",
     "var x : integer;\nvar a[1..3] : integer;\nbegin x := 4; zp.debugprint(a[0]) end.", "4"},
    {"string array keeps the declared kind",
     "var a[1..2] : string;\nbegin a[1] := \"p\"; a[2] := \"q\"; zp.debugprint(a[1] + a[2]) end.", "pq"},
    {"char variable", "var c : char;\nbegin c := \"xyz\"; zp.debugprint(c) end.", "x"},
    {"globals", "var global g : string;\nbegin g := \"glob\"; zp.debugprint(g + \"al\") end.", "global"},
    {"sums and products of numbers into variables",
     "var x : integer;\nvar y : real;\nbegin y := 2.5; x := 10 - 2 * 3 + 1; y := y / 2 + 1 - y; "
     "zp.debugprint(x); zp.debugprint(y); x := 1 + 2 or 4; zp.debugprint(x) end.",
     "5|-0.25|7"},
    {"for over a literal limit with the variable changed in the body",
     "var i : integer;\nbegin for i := 1 to 10 do begin zp.debugprint(i); i := i + 3 end end.", "1|5|9"},
    {"for downto over a real variable",
     "var r : real;\nbegin for r := 2.5 downto 0 do zp.debugprint(r) end.", "2.5|1.5|0.5"},
    {"case in a loop takes each branch in turn",
     "var i : integer;\nbegin for i := 1 to 6 do case i mod 3 of 0: zp.debugprint(\"a\"); "
     "1: zp.debugprint(\"b\"); else zp.debugprint(\"c\"); end end.",
     "b|c|a|b|c|a"},
    {"subscripted reads in sums and products",
     "var a[1..3] : integer;\nvar i : integer;\nbegin a[1] := 5; a[2] := 7; i := 2; "
     "a[3] := a[i] + a[i - 1] * 2 - a[1]; zp.debugprint(a[3]); a[a[1] - 4] := a[2] * a[1]; "
     "zp.debugprint(a[1]) end.",
     "12|35"},
    {"nested begin blocks",
     "begin begin zp.debugprint(1); begin zp.debugprint(2) end end; zp.debugprint(3); end.", "1|2|3"},
};

// Turns each row's name into a test name, as in for_counts_up. Names that differ only in
// punctuation or spaces would become equal, and the test library needs them to be unique within a
// suite.
INSTANTIATE_TEST_SUITE_P(Table, EngineScripts, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<ScriptCase>& i) {
                           std::string n;
                           // The cast in the loop matters because isalnum is undefined for
                           // negative values, which a plain char may have.
                           for (const char* p = i.param.name; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

// --- failures and their codes ---

struct ErrorCase {
  // Serves as the test's name and as the text shown with a failed check, so it has to stay unique
  // in the table.
  const char* name;
  const char* source;
  // Compared with the code the run hands back and with the last error code the engine keeps; both
  // must agree.
  std::int32_t code;
  const char* message;
};

class EngineRunErrors : public EngineTest, public ::testing::WithParamInterface<ErrorCase> {};

// Each row must end the run, so the result is 100 throughout and the code and message tell the
// cases apart.
TEST_P(EngineRunErrors, EndTheRun) {
  const ErrorCase& c = GetParam();
  EngineCode code = compile(c.source, true);
  Outcome o = run(code.get());
  EXPECT_EQ(o.result, 100) << c.name;
  EXPECT_EQ(o.code, c.code) << c.name;
  EXPECT_EQ(o.message, c.message) << c.name;
  EXPECT_EQ(lib.engine.last_error_code, c.code);
}

// Subscripts are checked after the array's place is added. In the row near the 64-bit limit, i
// comes to about 1024 below 2 to the power 63 and b lies behind 1100 slots, so a plain sum would
// pass the limit and could come out negative; the access must still be refused. Raise numbers lose
// their fraction, 7.9 giving 7. A raise in an except part is not absorbed by its own try, so the
// second raise, 2, is what the caller sees.
const ErrorCase kErrors[] = {
    {"raise outside try", "begin zp.raise(\"m\", 7) end.", 7, "m"},
    {"raise number is truncated", "begin zp.raise(\"boom\", 7.9) end.", 7, "boom"},
    {"slot above count + 1",
     "var a[1..3] : integer;\nbegin a[5] := 1 end.", 1002, "Invalid variable index"},
    {"negative subscript", "var a[1..3] : integer;\nbegin a[-1] := 1 end.", 1002,
     "Invalid variable index"},
    {"subscript out of range inside a sum",
     "var a[1..3] : integer;\nvar x : integer;\nbegin x := 1 + a[9] end.", 1002,
     "Invalid variable index"},
    {"subscript near the 64-bit limit on a late array",
     "var a[1..1100] : integer;\nvar b[1..3] : integer;\nvar i : integer;\n"
     "begin i := 2147483647 * 2147483647 * 2 + 2147483647 * 4 - 1024; b[i] := 1 end.",
     1002, "Invalid variable index"},
    {"unknown function", "var i : integer;\nbegin i := zf.nosuchroutine() end.", 1004, "No such function"},
    {"unknown statement", "begin zp.nosuchstatement() end.", 1004, "No such function"},
    {"raise in except part", "begin try zp.raise(\"a\", 1) except zp.raise(\"b\", 2) end.", 2, "b"},
};

// Same naming as for the scripts table; uniqueness counts within this suite alone.
INSTANTIATE_TEST_SUITE_P(Table, EngineRunErrors, ::testing::ValuesIn(kErrors),
                         [](const ::testing::TestParamInfo<ErrorCase>& i) {
                           std::string n;
                           for (const char* p = i.param.name; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

// --- parameters ---

TEST_F(EngineTest, ParametersArriveFirstPushedFirst) {
  // The three kinds differ, so values bound in the wrong order would show in the printed text.
  EngineCode code = compile(
      "procedure(a : integer; r : real; s : string);\nbegin zp.debugprint(a); zp.debugprint(r); "
      "zp.debugprint(s) end.");
  // Values go on the stack before the run; the first one pushed belongs to the first name in the
  // header.
  push(1);
  push_real(2.5);
  push_text("three");
  Outcome o = run(code.get());
  EXPECT_EQ(o.result, 1) << o.message;
  EXPECT_EQ(joined(), "1|2.5|three");
  // Binding the parameters used up all three entries.
  EXPECT_EQ(object().stackTop, nullptr);
}

// Two parameters are declared and one is pushed. The run fails while it binds them, before the
// body starts, so even the parameter that did arrive is not printed.
TEST_F(EngineTest, MissingParameterFails) {
  EngineCode code = compile("procedure(a : integer; b : integer);\nbegin zp.debugprint(a) end.");
  push(1);
  Outcome o = run(code.get());
  EXPECT_EQ(o.result, 100);
  EXPECT_EQ(o.code, 1011);
  EXPECT_EQ(o.message, "Invalid or missing parameter");
  EXPECT_TRUE(printed.empty());
}

// One of the two values has no parameter to go to. It does not make the run fail, but it must not
// stay on the stack either, where the next script would take it as its own.
TEST_F(EngineTest, ParametersLeftOverAreFreedWhenTheOutermostRunEnds) {
  EngineCode code = compile("procedure(a : integer);\nbegin end.");
  push(1);
  push(2);
  EXPECT_EQ(run(code.get()).result, 1);
  EXPECT_EQ(object().stackTop, nullptr);
  // The movie's object counts no run as using it any more once the outermost one has ended.
  EXPECT_EQ(object().useCount, 0);
}

// The script changes all four parameters, and the caller's variants are looked at after the run.
// The string, integer and real come back in the variant type they had before; the object does not
// come back.
TEST_F(EngineTest, ByReferenceParametersAreWrittenBack) {
  EngineCode code = compile(
      "procedure(s : string; i : integer; r : real; o : object);\n"
      "begin s := \"done\"; i := 0 - 2.7; r := r * 2; o := Cast1 end.");
  // The engine keeps working with these variants until the run ends, so they must live longer than
  // it.
  platform::Variant s, i, r, o;
  s.get().vt = VT_BSTR;
  s.get().bstrVal = interp::widen_to_bstr("in");
  i.get().vt = VT_I4;
  i.get().lVal = 1;
  r.get().vt = VT_R8;
  r.get().dblVal = 1.25;
  o.get().vt = VT_I4;
  o.get().lVal = 9;
  // Pushed in header order: s, i, r, o.
  push_ref(s.get());
  push_ref(i.get());
  push_ref(r.get());
  push_ref(o.get());
  Outcome out = run(code.get());
  ASSERT_EQ(out.result, 1) << out.message;
  // The string pointer may be read only when the variant still holds a string, so the test stops
  // here otherwise.
  ASSERT_EQ(s.get().vt, VT_BSTR);
  EXPECT_EQ(std::string(interp::narrow_bstr(s.get().bstrVal).view()), "done");
  EXPECT_EQ(i.get().vt, VT_I4);
  EXPECT_EQ(i.get().lVal, -2);  // truncated, not rounded
  EXPECT_EQ(r.get().vt, VT_R8);
  // 1.25 * 2 is 2.5, with no loss on the way back.
  EXPECT_EQ(r.get().dblVal, 2.5);
  EXPECT_EQ(o.get().vt, VT_I4);  // an Object parameter writes nothing back
  EXPECT_EQ(o.get().lVal, 9);
}

// The variable is 3 when the division fails, and the failing assignment does not change it. The
// caller therefore gets 3, neither its own 1 nor a result of the division.
TEST_F(EngineTest, ByReferenceParameterIsWrittenBackAlsoWhenTheRunFails) {
  EngineCode code = compile("procedure(i : integer);\nbegin i := 3; i := i div 0 end.");
  platform::Variant v;
  v.get().vt = VT_I4;
  v.get().lVal = 1;
  push_ref(v.get());
  EXPECT_EQ(run(code.get()).result, 100);
  EXPECT_EQ(v.get().lVal, 3);
}

// --- globals ---

TEST_F(EngineTest, GlobalsSurviveBetweenRunsWithoutTheResetFlag) {
  // Declares both globals and gives them values; the second script uses g and h without declaring
  // them, so it is compiled after this one.
  EngineCode globals = compile("var global g : integer;\nvar global h : string;\nbegin g := 41; h := \"x\" end.", true);
  EngineCode use = compile("begin g := g + 1; zp.debugprint(g); zp.debugprint(h) end.");
  // The reset flag gives this run a fresh table of globals. The next run leaves the flag off, or g
  // and h would not be there to read.
  ASSERT_EQ(run(globals.get(), true).result, 1);
  Outcome o = run(use.get(), false);
  EXPECT_EQ(o.result, 1) << o.message;
  EXPECT_EQ(joined(), "42|x");
  // A run with the reset flag starts the movie's globals afresh.
  ASSERT_EQ(run(globals.get(), true).result, 1);
  // Drops the first output, so the comparison below sees the last run alone.
  printed.clear();
  EXPECT_EQ(run(use.get(), false).result, 1);
  // Still 42 and not 43, because the declaring script has set g to 41 again in between.
  EXPECT_EQ(joined(), "42|x");
}

// A declaration takes the next free slot each time it runs. Running the same declarations twice on
// one table would need eight slots where there are four, so the second run must end with an error
// before it writes.
TEST_F(EngineTest, GlobalDeclarationWithoutTheResetFlagNeverWritesPastTheTable) {
  EngineCode globals = compile("var global g : integer;\nvar global a[1..3] : integer;\nbegin end.", true);
  ASSERT_EQ(run(globals.get(), true).result, 1);
  // One slot for g and three for the array a.
  EXPECT_EQ(object().globalCount, 4);
  // Run again without the reset flag: the declarations would append to the
  // four slots already declared, beyond the table made for four.
  Outcome o = run(globals.get(), false);
  EXPECT_EQ(o.result, 100);
  EXPECT_EQ(o.code, 1002);
  // The refused run leaves the count as it was, so the globals declared earlier keep their slots.
  EXPECT_EQ(object().globalCount, 4);
}

// Having nothing to run counts as success: both a null code object and a compiled empty source
// answer 1.
TEST_F(EngineTest, NullCodeObjectAndEmptyListDoNothing) {
  EXPECT_EQ(run(nullptr).result, 1);
  // Made from an empty source, then compiled below, so the run gets a compiled object whose list
  // has no statements.
  EngineCode empty(create_code(0, std::string()));
  EXPECT_EQ(host.compile(*empty, kScore, false).ok, true);
  EXPECT_EQ(run(empty.get()).result, 1);
}

}  // namespace
}  // namespace zenprs::testing
