/*
 * Checks the outer frame of a script: header, declarations, the `begin ... end.` around the body,
 * and what a compile leaves in the code object and in the host's table of globals. Most tests
 * compile a source through the fixture and then read slot numbers, node kinds or the error
 * outcome. Some compile several times in a row on purpose, because the globals table of a score
 * outlives the code object that filled it. Others build the code object and the parameters by hand
 * to reach header-only compiles, a missing source or an unanswered host request.
 */
#include <gtest/gtest.h>

#include "compiler_fixture.h"

namespace zenprs::testing {
namespace {

using K = NodeKind;

// Gives these tests a suite name of their own while reusing the fixture unchanged.
class CompilerModule : public CompilerTest {};

// Separates two kinds of empty script: a bare compound yields three nodes, and a source without
// any token yields no list at all. Both count as fully compiled. On success the position is -1,
// and text after the full stop is not read.
TEST_F(CompilerModule, EmptyCompoundAndEmptySourceCompile) {
  for (const char* src : {"begin end.", "BEGIN END.", "begin end. anything after the full stop ###"}) {
    CompileOutcome r = compile(src);
    EXPECT_TRUE(r.ok) << src << ": " << r.message;
    EXPECT_EQ(r.position, -1);
    EXPECT_EQ(code->Compiled, kCompiledFull);
    EXPECT_EQ(kinds_of(head()), (std::vector<K>{K::KwBegin, K::KwEnd, K::Dot}));
  }
  // A lone tab is accepted here because the scan stops before any token and without a message. The
  // same tab after `begin` is an error, as the table further down shows.
  for (const char* src : {"", "   ", "' just a comment", "{- block -}", "\t"}) {
    CompileOutcome r = compile(src);
    EXPECT_TRUE(r.ok) << '"' << src << '"';
    EXPECT_EQ(head(), nullptr);
    EXPECT_EQ(code->Compiled, kCompiledFull);
  }
}

// Slots are numbered from 1, with parameters and local variables sharing one sequence. `a`, `s`
// and `x` take 1 to 3, the array takes 4 to 13, and so `y` gets 14. Globals are numbered
// separately, again from 1. The second argument permits global declarations.
TEST_F(CompilerModule, DeclarationsGetSlotsCountsAndKinds) {
  CompileOutcome r = compile(
      "procedure(a : integer; s : string);\r\n"
      "var x : real;\r\n"
      "var arr[1..10] : string;\r\n"
      "var y : widestring;\r\n"
      "var global g : oleobject;\r\n"
      "var global h[1..3] : object;\r\n"
      "begin end.",
      true);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(code->HeaderFlag, kHeaderFlagProcedure);
  EXPECT_STREQ(code->ParamLetters, "is");
  EXPECT_EQ(code->LocalSlots, 14);   // a, s, x, arr (10), y
  EXPECT_EQ(code->GlobalSlots, 4);   // g, h (3)
  // For a declared name the node's `Code` holds the first slot and its `Value` the number of
  // slots, which is 1 for a plain variable.
  struct Decl {
    K kind;
    std::int32_t slot;
    double count;
  };
  std::vector<Decl> want = {{K::Ident, 1, 1}, {K::Ident, 2, 1},     {K::Ident, 3, 1},
                            {K::Ident, 4, 10}, {K::Ident, 14, 1},   {K::GlobalVar, 1, 1},
                            {K::GlobalVar, 2, 3}};
  std::vector<Decl> got;
  // Declared names are the nodes two before a type keyword (name, colon, type)
  // or followed by `[` / `:` directly; pick them by position in the list.
  auto nodes = nodes_of(head());
  // Writing the bound as `i + 1 < size` keeps `nodes[i + 1]` valid and avoids the unsigned wrap
  // that `size - 1` would give for an empty list.
  for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
    K next = nodes[i + 1]->Kind;
    // The body is empty, so a name followed by `:` or `[` can only be a declaration. With
    // statements in the script, an indexed array in the body would match too.
    if ((nodes[i]->Kind == K::Ident || nodes[i]->Kind == K::GlobalVar) &&
        (next == K::Colon || next == K::LBracket))
      got.push_back({nodes[i]->Kind, nodes[i]->Code, nodes[i]->Value});
  }
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].kind, want[i].kind) << i;
    EXPECT_EQ(got[i].slot, want[i].slot) << i;
    EXPECT_EQ(got[i].count, want[i].count) << i;
  }
  const VarTable* t = host.table(kScore);
  // `used` counts slots, not names: one for `g` and three for `h` make four. Only the first slot
  // of an array has an entry, so slot 2 describes `h` and slot 3 returns null.
  EXPECT_EQ(t->used(), 4);
  EXPECT_EQ(t->find("g"), 1);
  EXPECT_EQ(t->find("h"), 2);
  ASSERT_NE(t->entry(2), nullptr);
  EXPECT_EQ(t->entry(2)->Count, 3);
  EXPECT_EQ(t->entry(2)->Type, kTypeObject);
  EXPECT_EQ(t->entry(3), nullptr);  // a further slot of the array
}

TEST_F(CompilerModule, TheExampleListUpToTheBody) {
  CompileOutcome r = compile("procedure(a : integer);\nvar global g : string;\nbegin end.", true);
  // The line feed alone is not a valid character: use CR LF as scripts do.
  EXPECT_FALSE(r.ok);
  // The expected list mirrors the source token by token, with `g` changed from an identifier to a
  // `GlobalVar`. Both `a` and `g` get slot 1, since parameters and globals are counted apart.
  r = compile("procedure(a : integer);\r\nvar global g : string;\r\nbegin\r\nend.", true);
  ASSERT_TRUE(r.ok) << r.message;
  std::vector<K> want = {K::KwProcedure, K::LParen,    K::Ident,   K::Colon,  K::KwInteger,
                         K::RParen,      K::Semicolon, K::KwVar,   K::KwGlobal, K::GlobalVar,
                         K::Colon,       K::KwString,  K::Semicolon, K::KwBegin, K::KwEnd,
                         K::Dot};
  EXPECT_EQ(kinds_of(head()), want);
  auto n = nodes_of(head());
  EXPECT_EQ(n[2]->Code, 1);
  EXPECT_EQ(n[2]->Value, 1);
  EXPECT_EQ(n[9]->Code, 1);
  EXPECT_EQ(n[9]->Value, 1);
  for (auto* node : n) {
    EXPECT_TRUE(node->Text.empty()) << node_kind_name(static_cast<int>(node->Kind));
    EXPECT_EQ(node->Jump, nullptr);
  }
  // Positions start at 0 and the end is exclusive, so the nine letters of `procedure` give 0 and
  // 9. The final dot touches `end`, which makes its start equal to the end of the node before it.
  EXPECT_EQ(n[0]->StartPos, 0);
  EXPECT_EQ(n[0]->EndPos, 9);
  EXPECT_EQ(n[15]->StartPos, n[14]->EndPos);
}

TEST_F(CompilerModule, LongScriptsCompileAndReportExactPositions) {
  // About 37 KB, mostly comment, as generated and commented book scripts are.
  std::string body;
  // The comment ends at the line break, otherwise it would swallow the assignment after it. Each
  // round adds 84 characters of comment line and 15 of statement, so 400 rounds give 39,600, above
  // the size asserted below.
  for (int i = 0; i < 400; ++i) body += "' " + std::string(80, '-') + "\r\n  i := i + 1;\r\n";
  const std::string ok = "var i : integer;\r\nbegin\r\n" + body + "end.";
  ASSERT_GT(ok.size(), 37000u);
  CompileOutcome r = compile(ok);
  ASSERT_TRUE(r.ok) << r.message;
  // The end position is exclusive, so the last dot ends exactly at the source length. Any drift
  // over the 400 comments would show up here.
  EXPECT_EQ(nodes_of(head()).back()->EndPos, static_cast<std::int32_t>(ok.size()));

  // The same long body followed by a type error checks that error positions stay exact far into
  // the source too.
  const std::string bad = "var i : integer;\r\nbegin\r\n" + body + "i := \"text\" end.";
  r = compile(bad);
  EXPECT_FALSE(r.ok);
  // The mismatch shows at the token after the expression.
  EXPECT_EQ(r.position, static_cast<std::int32_t>(bad.rfind("end."))) << r.message;
}

// Unlike the rows of the expression tests, these hold the complete source, and the position is a
// plain offset into it. `globals` defaults to false, so only a row that needs permission for
// global variables names it.
struct ErrorCase {
  const char* source;
  const char* message;
  std::int32_t number;
  std::int32_t position;
  bool globals = false;
};

class CompilerModuleErrors : public CompilerTest, public ::testing::WithParamInterface<ErrorCase> {};

// Besides the reported error, a failed compile must leave no node list and must not mark the code
// as compiled.
TEST_P(CompilerModuleErrors, ReportMessageNumberAndPosition) {
  const ErrorCase& c = GetParam();
  CompileOutcome r = compile(c.source, c.globals);
  EXPECT_FALSE(r.ok) << c.source;
  EXPECT_EQ(r.message, c.message) << c.source;
  EXPECT_EQ(r.number, c.number) << c.source;
  EXPECT_EQ(r.position, c.position) << c.source;
  EXPECT_EQ(code->Head, nullptr);
  EXPECT_EQ(code->Compiled, 0);
}

// An error for a missing token points at the token found instead, or at the end of the source:
// `begin end` is nine characters long and reports 9. In `var x : integer var y : real;` the
// missing semicolon is reported at 30, where `begin` stands, because the later declaration is
// parsed first. Unclosed strings point at their opening quote, and a bad block comment at the
// character after the brace. Two names that differ only in case, such as `x` and `X`, count as the
// same.
INSTANTIATE_TEST_SUITE_P(
    Table, CompilerModuleErrors,
    ::testing::Values(
        // Module and compound.
        ErrorCase{"begin end", ". expected", 1005, 9},
        ErrorCase{"begin end;", ". expected", 1005, 9},
        ErrorCase{"x", "BEGIN expected", 1009, 0},
        ErrorCase{"var x : integer; x", "BEGIN expected", 1009, 17},
        ErrorCase{"begin 1 end.", "Statement expected", 1023, 6},
        ErrorCase{"begin ; ; end.", "Statement expected", 1023, 6},
        // Header.
        ErrorCase{"procedure a", "( expected", 1006, 10},
        ErrorCase{"procedure(var a : integer);", "\"Var\" illegal in procedure or function-headers!", 1006, 10},
        ErrorCase{"procedure(global a : integer);", "\"Global\" illgeal in procedure or function-headers!", 1006, 10},
        ErrorCase{"procedure(a[1..2] : integer);", "arrays not allowed as parameters", 1006, 11},
        ErrorCase{"procedure(a, b : integer);", "identifier lists not allowed!", 1006, 11},
        ErrorCase{"procedure(a integer);", ": expected", 1006, 12},
        ErrorCase{"procedure(a : integer b);", ") or ; expected", 1006, 22},
        ErrorCase{"procedure(1);", "Identifier or ) expected!", 1006, 10},
        ErrorCase{"procedure(a : integer) begin end.", "; expected", 1006, 23},
        ErrorCase{"procedure(a : integer)", "; expected", 1006, 22},
        ErrorCase{"procedure(a : integer);", "BEGIN or VAR expected", 1006, 23},
        ErrorCase{"procedure(a : foo);", "type declaration expected", 1034, 14},
        ErrorCase{"procedure(a : integer; a : string); begin end.", "Two variables with the same name", 1033, 27},
        // Declarations.
        ErrorCase{"var 1 : integer; begin end.", "identifier expected", 1022, 4},
        ErrorCase{"var x integer; begin end.", ": expected", 1004, 6},
        ErrorCase{"var x : integer begin end.", "; expected", 1006, 16},
        ErrorCase{"var x : foo; begin end.", "type declaration expected", 1034, 8},
        ErrorCase{"var x : integer; var x : string; begin end.", "Two variables with the same name", 1033, 25},
        ErrorCase{"var x : integer; var X : string; begin end.", "Two variables with the same name", 1033, 25},
        ErrorCase{"var global g : integer; begin end.", "Global variables not allowed in this module!", 1006, 4},
        ErrorCase{"var global g : integer; var g : string; begin end.", "Two variables with the same name", 1033, 32,
                  true},
        ErrorCase{"var a[0..10] : string; begin end.", "IndexStart must be = 1", 1022, 6},
        ErrorCase{"var a[2..10] : string; begin end.", "IndexStart must be = 1", 1022, 6},
        ErrorCase{"var a[1..0] : string; begin end.", "IndexTo must be: 0 < IndexTo <= 65535", 1022, 9},
        ErrorCase{"var a[1..65536] : string; begin end.", "IndexTo must be: 0 < IndexTo <= 65535", 1022, 9},
        ErrorCase{"var a[x..3] : string; begin end.", "constant expected", 1022, 6},
        ErrorCase{"var a[1..y] : string; begin end.", "constant expected", 1022, 9},
        ErrorCase{"var a[1:3] : string; begin end.", " ..  expected", 1022, 7},
        ErrorCase{"var a[1..3 : string; begin end.", "] expected", 1022, 11},
        // After a failed declaration later ones are still parsed; the last message stands.
        ErrorCase{"var x : integer var y : foo; begin end.", "type declaration expected", 1034, 24},
        ErrorCase{"var x : integer var y : real; begin end.", "; expected", 1006, 30},
        ErrorCase{"var x integer; var y : real; begin end.", ": expected", 1004, 6},
        // Scan errors surface with their own message.
        ErrorCase{"begin {x end.", "- expected", 1008, 7},
        ErrorCase{"begin \"abc", "\" expected", 1040, 6},
        ErrorCase{"var s : string;\r begin end.", "linefeed expected", 1028, 15},
        // A scan error before the first token is still an error (only a
        // source without any token and without a message compiles empty).
        ErrorCase{"\"abc", "\" expected", 1040, 0},
        ErrorCase{"{x begin end.", "- expected", 1008, 1},
        // A stop without a message: no text, position of the stop.
        ErrorCase{"begin\tend.", "", 0, 5},
        // Where a named token is missing, its message is given.
        ErrorCase{"begin end\t.", ". expected", 1005, 9}));

// Bounds are cut to whole numbers before they are checked, so 1.7 passes as the required start of
// 1 and 10.9 becomes 10. The array fills slots 1 to 10, which puts `b` in slot 11 and makes 11
// local slots in all.
TEST_F(CompilerModule, ArraysTruncateBoundsAndShiftTheNextSlot) {
  CompileOutcome r = compile("var a[1.7..10.9] : string; var b : integer; begin end.");
  ASSERT_TRUE(r.ok) << r.message;
  auto n = nodes_of(head());
  EXPECT_EQ(n[1]->Code, 1);
  EXPECT_EQ(n[1]->Value, 10);
  EXPECT_EQ(n[11]->Kind, K::Ident);
  EXPECT_EQ(n[11]->Code, 11);
  EXPECT_EQ(code->LocalSlots, 11);
}

TEST_F(CompilerModule, LocalsMayNotShareANameWithAGlobal) {
  ASSERT_TRUE(compile("var global shared : integer; begin end.", true).ok);
  // This compile may not declare globals, yet its locals are still checked against the names the
  // earlier script left in the score's table. The comparison ignores case.
  CompileOutcome r = compile("var Shared : string; begin end.");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "Two variables with the same name");
  EXPECT_EQ(r.number, 1033);
  // A script compiled without the permission leaves the table alone.
  EXPECT_EQ(host.table(kScore)->used(), 1);
  // Another score has its own table.
  EXPECT_TRUE(compile("var shared : string; begin end.", false, 0, kOtherScore).ok);
}

// A compile with the globals permission rebuilds the table from nothing instead of adding to it.
// With `n` placed first, `b` moves from slot 2 to slot 3, so slot numbers taken from an earlier
// compile must not be kept.
TEST_F(CompilerModule, RecompilingTheGlobalsScriptRenumbers) {
  ASSERT_TRUE(compile("var global a : integer; var global b : string; begin end.", true).ok);
  EXPECT_EQ(host.table(kScore)->find("b"), 2);
  ASSERT_TRUE(compile("var global n : real; var global a : integer; var global b : string; begin end.", true).ok);
  const VarTable* t = host.table(kScore);
  EXPECT_EQ(t->used(), 3);
  EXPECT_EQ(t->find("n"), 1);
  EXPECT_EQ(t->find("a"), 2);
  EXPECT_EQ(t->find("b"), 3);
  EXPECT_EQ(code->GlobalSlots, 3);
  // A globals compile that declares nothing empties the table.
  ASSERT_TRUE(compile("begin end.", true).ok);
  EXPECT_EQ(host.table(kScore)->used(), 0);
}

// The third argument of `params` asks for the header only. Parsing stops behind it, so the invalid
// text that follows causes no error. Each parameter adds one letter in order of declaration, with
// `l` for OleObject and `w` for WideString.
TEST_F(CompilerModule, HeaderOnlyCompileSetsLettersAndLeavesCodeUncompiled) {
  code.reset(create_code(0, "procedure(a : integer; r : real; c : char; s : string; o : object; "
                            "l : oleobject; w : widestring); this is not parsed"));
  CompileOutcome r = compile_code(st, *code, host.params(kScore, false, true));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_STREQ(code->ParamLetters, "ircsolw");
  EXPECT_EQ(code->HeaderFlag, kHeaderFlagProcedure);
  EXPECT_EQ(code->Compiled, 0);
  EXPECT_EQ(code->Head, nullptr);

  code.reset(create_code(0, "begin end."));
  r = compile_code(st, *code, host.params(kScore, false, true));
  EXPECT_TRUE(r.ok);
  // A script without a header has null letters, not an empty string, so callers have to test the
  // pointer before reading it.
  EXPECT_EQ(code->ParamLetters, nullptr);
  EXPECT_EQ(code->HeaderFlag, 0);
}

TEST_F(CompilerModule, AFullCompileResetsTheLetters) {
  code.reset(create_code(0, "begin end."));
  // The letters are set by hand to stand for an earlier header. The source has none, so the full
  // compile has to remove them.
  set_param_letters(*code, "ss");
  ASSERT_TRUE(compile_code(st, *code, host.params(kScore)).ok);
  EXPECT_EQ(code->ParamLetters, nullptr);
}

TEST_F(CompilerModule, RecompilingReplacesTheList) {
  code.reset(create_code(0, "var x : integer; begin end."));
  ASSERT_TRUE(compile_code(st, *code, host.params(kScore)).ok);
  ASSERT_TRUE(compile_code(st, *code, host.params(kScore)).ok);
  // Eight nodes are one copy of the script, from `var` to the final dot. Appending to the old list
  // instead of replacing it would give 16.
  EXPECT_EQ(list_length(code->Head), 8u);
  // The text is changed inside the same code object, so the failing compile meets the list of the
  // successful one and has to discard it.
  code->Source->text = "begin";
  EXPECT_FALSE(compile_code(st, *code, host.params(kScore)).ok);
  EXPECT_EQ(code->Head, nullptr);
  EXPECT_EQ(code->Compiled, 0);
}

// A missing source is thrown as an exception, unlike script errors, which come back in the
// outcome. It is tried once with a source released after creation and once with a code object
// created from null.
TEST_F(CompilerModule, MissingSourceIsRaised) {
  code.reset(create_code(0, "begin end."));
  release_source(*code);
  try {
    compile_code(st, *code, host.params(kScore));
    // Reached only when nothing was thrown. Without it the test would pass silently in that case.
    FAIL() << "no error raised";
  } catch (const E_ParseTimeError& e) {
    EXPECT_STREQ(e.what(),
                 "Missing source code.\r\nThe code-block that is about to be parsed, do not contain any "
                 "source code.\r\n(KeepSourceCode=FALSE ?)");
  }
  code.reset(create_code(0, static_cast<const char*>(nullptr)));
  EXPECT_THROW(compile_code(st, *code, host.params(kScore)), E_ParseTimeError);
}

// The table is requested even for a script that declares nothing, so a host that does not answer
// makes the smallest script fail, at position 0 and with a number of its own.
TEST_F(CompilerModule, AnUnansweredGlobalTableRequestFailsClearly) {
  host.answer_tables = false;
  CompileOutcome r = compile("begin end.");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.position, 0);
  EXPECT_EQ(r.number, kErrNoGlobalTable);
  EXPECT_FALSE(r.message.empty());
  // Answers are switched on again so that the missing `info` pointer is the only cause of the
  // second failure.
  host.answer_tables = true;
  CompileParams p = host.params(kScore);
  p.info = nullptr;
  code.reset(create_code(0, "begin end."));
  EXPECT_FALSE(compile_code(st, *code, p).ok);
}

// Each array stays within the allowed upper bound of 65535, so no single declaration is refused
// for its size. Only the sum, 17 times 65535 or 1,114,095 slots, is too large.
TEST_F(CompilerModule, TooManySlotsAreRefused) {
  std::string src;
  for (int i = 0; i < 17; ++i) src += "var a" + std::to_string(i) + "[1..65535] : integer;\r\n";
  src += "begin end.";
  CompileOutcome r = compile(src);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "too many variables");
  EXPECT_EQ(r.number, 1022);
}

// The callback is a plain function without a context argument, so its counter has to live outside
// the test.
int g_comment_calls = 0;
void HOSTCALL count_comments(std::int32_t*, std::int32_t*, std::int32_t cls) {
  // Other colour classes may arrive through the same callback, so only comments are counted.
  if (cls == kColourComment) ++g_comment_calls;
}

// The callback is set once on the compile state and must survive from one compile to the next. The
// first script reports its two comments, and the second adds none because reading ends at the full
// stop, which leaves the total at 2.
TEST_F(CompilerModule, ColourCallbackStaysRegisteredForBlockComments) {
  int& calls = g_comment_calls;
  // The counter is global and keeps its value when the tests are repeated within one run, so it
  // starts from zero here.
  calls = 0;
  st.colour = count_comments;
  ASSERT_TRUE(compile("{- a -} begin {- b -} end.").ok);
  ASSERT_TRUE(compile("begin end. {- after the stop: never read -}").ok);
  EXPECT_EQ(calls, 2);
  st.colour = nullptr;
}

// One class is expected for each node of the script in order: 2 for the keywords, type names
// included, 1 for the identifier and 0 for punctuation.
TEST_F(CompilerModule, ColourClassesOfNodes) {
  ASSERT_TRUE(compile("var x : integer; begin end.").ok);
  std::vector<std::int32_t> classes;
  for (auto* n = head(); n; n = n->Next) classes.push_back(colour_class_of(n->Kind));
  EXPECT_EQ(classes, (std::vector<std::int32_t>{2, 1, 0, 2, 0, 2, 2, 0}));
}

}  // namespace
}  // namespace zenprs::testing
