/*
 * Runs small scripts through the compiler and checks both outcomes: for a rejected script the
 * message, error number and character position, for an accepted one the linked node list, its jump
 * targets, the slot counts and the traffic with the host. Two tables feed parameterised suites,
 * one for accept-or-fail results and one for jumps, and single tests then look at node lists in
 * detail. `head()` gives the list of the latest compile, so its checks must come before the next
 * `compile`. Globals declared by one compile in a test stay known to the next.
 */
#include <gtest/gtest.h>

#include "compiler_fixture.h"

namespace zenprs::testing {
namespace {

using K = NodeKind;

// Goes in front of every StmtCase body and opens the `begin` that the test closes with ` end.`.
// The names `q` and `w` must stay undeclared here, because rows expect `Identifier "q" not
// declared` and a failing `Cast1.Mixed(..., w)`. Error positions are computed from the length of
// this string, so declarations can be added without touching the rows.
const char* const kDecls =
    "var i : integer; var j : integer; var r : real; var c : char; var s : string;\r\n"
    "var o : object; var l : oleobject; var a[1..5] : integer;\r\n"
    "begin\r\n";

// With a null `message` the test ends after checking success, so `number` and `at` are not read
// and the rows leave them at 0 and null.
struct StmtCase {
  // Must not be null, since it is streamed and appended to a string; an empty body is a valid
  // case.
  const char* body;
  const char* message;  // null: compiles
  // Checked as well as the message because one message can carry different numbers: `Do expected`
  // is 1015 in a `while` but 1033 in a `for`.
  std::int32_t number;
  // The text has to occur in the body, and its first occurrence has to be the token meant. The row
  // `while i > 0 i := 1` therefore uses `i :=`, as a plain `i` would already match inside `while`.
  const char* at;       // error at the first occurrence of this text in the body (null: final `end`)
};

// GoogleTest finds this by argument-dependent lookup and prints the body as the parameter of a
// failing row; without it the raw bytes of the struct would be shown.
std::ostream& operator<<(std::ostream& o, const StmtCase& c) { return o << c.body; }

class Statements : public CompilerTest, public ::testing::WithParamInterface<StmtCase> {};

// Every row becomes a whole script. The checks are EXPECTs, so a wrong message, number and
// position of one row are reported together.
TEST_P(Statements, CompileOrFailWithMessageNumberAndPosition) {
  const StmtCase& c = GetParam();
  std::string src = std::string(kDecls) + c.body + " end.";
  CompileOutcome r = compile(src, false, 5002);
  if (!c.message) {
    EXPECT_TRUE(r.ok) << r.message << " [" << r.number << "] at " << r.position;
    return;
  }
  EXPECT_FALSE(r.ok);
  // The wording is compared exactly, including case and spelling: `Type mismatch` and `type
  // mismatch` are different results, and `expectet` has to stay as it is.
  EXPECT_EQ(r.message, c.message);
  EXPECT_EQ(r.number, c.number);
  // Positions are zero-based offsets into the whole source, with both characters of each line
  // break counted, so the length of the declarations is added to the offset in the body. For `j :=
  // 1; ; i := 2` the text `; i` is at 8, which gives base + 8.
  std::size_t base = std::string(kDecls).size();
  // Without `at` the error belongs to the closing `end`: the appended ` end.` has five characters,
  // so size - 4 is the index of its `e`.
  std::int32_t want = c.at ? static_cast<std::int32_t>(base + std::string(c.body).find(c.at))
                           : static_cast<std::int32_t>(src.size() - 4);
  EXPECT_EQ(r.position, want);
}

// Each row runs as its own test, named by its index, so a row inserted in the middle renumbers
// those after it. An error is often reported at the token after the faulty part, where the
// compiler can first judge it: `for s := 1 to 2` fails at `to`, and `Cast1.Play(1, 2)` at `)`.
INSTANTIATE_TEST_SUITE_P(
    Table, Statements,
    ::testing::Values(
        // Lists and the empty statement.
        StmtCase{"i := 1;", nullptr, 0, nullptr},
        StmtCase{"j := 1; ; i := 2", "Statement expected", 1023, "; i"},
        StmtCase{"", nullptr, 0, nullptr},
        StmtCase{"begin end; begin i := 1; end", nullptr, 0, nullptr},
        StmtCase{"i := 1 j := 2", "END expected", 1016, "j"},
        StmtCase{"1", "Statement expected", 1023, "1"},
        StmtCase{"then", "Statement expected", 1023, "then"},
        // if / while.
        StmtCase{"if i then j := 1 else j := 2", nullptr, 0, nullptr},
        StmtCase{"if i = 1 then begin j := 1; j := 2 end else if j then i := 3", nullptr, 0, nullptr},
        StmtCase{"if i j := 1", "Then expected", 1032, "j"},
        StmtCase{"if s then j := 1", "Boolean expression expected", 1010, "then"},
        StmtCase{"if then j := 1", "expression expected 2", 1017, "then"},
        StmtCase{"while i > 0 do i := i - 1", nullptr, 0, nullptr},
        StmtCase{"while i > 0 i := 1", "Do expected", 1015, "i :="},
        // for.
        StmtCase{"for i := 1 to 10 do j := j + i", nullptr, 0, nullptr},
        StmtCase{"for i := 10 downto 1 do begin j := i end", nullptr, 0, nullptr},
        StmtCase{"for a[2] := 1 to 3 do j := 1", nullptr, 0, nullptr},
        StmtCase{"for r := 1 to 2.5 do j := 1", nullptr, 0, nullptr},
        StmtCase{"for 1 := 1 to 2 do j := 1", "identifier expected", 1033, "1 :="},
        StmtCase{"for i = 1 to 2 do j := 1", ":= expected", 1033, "="},
        StmtCase{"for i := 1 do j := 1", "To or DownTo expected", 1033, "do"},
        StmtCase{"for i := 1 to 2 j := 1", "Do expected", 1033, "j"},
        StmtCase{"for s := 1 to 2 do j := 1", "Type mismatch", 1035, "to"},
        StmtCase{"for i := 1.5 to 2 do j := 1", "Type mismatch", 1035, "to"},
        StmtCase{"for a := 1 to 2 do j := 1", "identifier \"a\" is an array", 1035, "to"},
        StmtCase{"for q := 1 to 2 do j := 1", "Identifier \"q\" not declared", 1021, "to"},
        StmtCase{"for a[s] := 1 to 2 do j := 1", "integer expected", 1033, "]"},
        StmtCase{"for a[1 := 1 to 2 do j := 1", "] expected", 1033, ":="},
        // case.
        StmtCase{"case i of 1: j := 1; 2, 3: j := 2; 4..6: ; else j := 0; end", nullptr, 0, nullptr},
        StmtCase{"case r of 1: j := 1; 2.5: j := 2; end", nullptr, 0, nullptr},
        StmtCase{"case s of \"a\": j := 1; end", nullptr, 0, nullptr},
        StmtCase{"case i of 1: j := 1; else ; end", nullptr, 0, nullptr},
        StmtCase{"case i of -1: j := 1; end", nullptr, 0, nullptr},
        StmtCase{"case i of \"a\": j := 1; end", "type mismatch", 1032, ":"},
        StmtCase{"case i of 2.5: j := 1; end", "type mismatch", 1032, ":"},
        StmtCase{"case i of end", "expression expected", 1032, "end"},
        StmtCase{"case i of else j := 1; end", "expression expected", 1032, "else"},
        StmtCase{"case i 1: j := 1; end", "Of expected", 1032, "1"},
        StmtCase{"case i of 1 j := 1; end", ": expected", 1032, "j"},
        StmtCase{"case i of 1: j := 1 end", "; expected", 1032, "end"},
        StmtCase{"case i of : j := 1; end", "expression expected", 1032, ":"},
        StmtCase{"case i of 1, : j := 1; end", "expression expected", 1032, ":"},
        StmtCase{"case i of 1: j := 1; else j := 2 end", "; expected", 1032, "end"},
        StmtCase{"case i of 1: j := 1; else j := 2; j := 3", "end expected", 1032, "j := 3"},
        StmtCase{"case ; of", "expression expected 2", 1017, ";"},
        // try.
        StmtCase{"try i := 1 except i := 2", nullptr, 0, nullptr},
        StmtCase{"try begin i := 1; j := 2 end except begin i := 3 end", nullptr, 0, nullptr},
        StmtCase{"try i := 1; j := 2; except i := 3", "Statement expected", 1023, "except"},
        StmtCase{"try i := 1 j := 2", "END expected", 1016, "j"},
        // Cast member statements.
        StmtCase{"Cast1.Visible := 1", nullptr, 0, nullptr},
        StmtCase{"cast1.visible := i + 1", nullptr, 0, nullptr},
        StmtCase{"Cast1.Caption := c", nullptr, 0, nullptr},
        StmtCase{"Cast1.Data := o", nullptr, 0, nullptr},
        StmtCase{"Cast1.Visible := \"x\"", "Type mismatch", 1035, nullptr},
        StmtCase{"Cast1.Alpha := 2", nullptr, 0, nullptr},
        StmtCase{"Cast1.Play(1, \"a\")", nullptr, 0, nullptr},
        StmtCase{"Cast1.Play(1)", ", expectet", 1033, ")"},
        StmtCase{"Cast1.Play(1, 2)", "type mismatch", 1033, ")"},
        StmtCase{"Cast1.Play(1, \"a\", 3)", ") expectet", 1033, ", 3"},
        StmtCase{"Cast1.Play(1, )", "expression expected 2", 1017, ")"},
        StmtCase{"Cast1.Stop()", nullptr, 0, nullptr},
        StmtCase{"Cast1.Any()", nullptr, 0, nullptr},
        StmtCase{"Cast1.Any(7)", ") expectet", 1033, "7"},
        StmtCase{"Cast1.Mixed(2.5, c, l, o, w)", "variable, constant or CastMember expected!", 1033, ")"},
        StmtCase{"Cast1.Mixed(2.5, c, l, o, 7)", nullptr, 0, nullptr},
        StmtCase{"Cast1.Mixed(1, c, l, o, 7)", "type mismatch", 1033, ", c"},
        StmtCase{"Cast1.Play := 1", "cannot assign anything to a method/event", 1033, ":="},
        StmtCase{"Cast1.Visible(1)", "method/event-name expectet!", 1033, "("},
        StmtCase{"Cast1.Play", ":= or ( expectet", 1033, nullptr},
        StmtCase{"Cast1.Nope := 1", "invalid property or method/event", 1033, "Nope"},
        StmtCase{"Cast1.7 := 1", "property or method expectet", 1033, "7"},
        StmtCase{"me.Visible := 1", nullptr, 0, nullptr},
        StmtCase{"Other!Pic.Left := 1.5", nullptr, 0, nullptr},
        StmtCase{"Nope!Pic.Left := 1", "illegal score-name", 1033, "!"},
        StmtCase{"Other!Cast1.Visible := 1", "illegal castmember-name", 1033, "."},
        StmtCase{"Other!Pic := 1", ". expectet", 1033, ":="},
        StmtCase{"Other!1", "CastMember-name expectet", 1033, "1"},
        // Members bound at run time.
        StmtCase{"o.Show(1, \"a\", r)", nullptr, 0, nullptr},
        StmtCase{"o.Show()", nullptr, 0, nullptr},
        StmtCase{"l.Value := s + \"x\"", nullptr, 0, nullptr},
        StmtCase{"callingcast.Visible := 1", nullptr, 0, nullptr},
        StmtCase{"callingcast.Go()", nullptr, 0, nullptr},
        StmtCase{"cast[1, i].Go(1)", nullptr, 0, nullptr},
        StmtCase{"cast[1, 2] := 1", ". expected", 1033, ":="},
        StmtCase{"cast[1, s].Go()", "integer expected", 1033, "]"},
        StmtCase{"o.x", ":= or ( expectet", 1033, nullptr},
        StmtCase{"o.x 1", ":= or ( expectet", 1033, "1"},
        StmtCase{"o.1 := 2", "property or method expectet", 1033, "1"},
        StmtCase{"o.f(1 2)", ") or , expectet", 1033, "2"},
        StmtCase{"s.x := 1", "CastMember or Object expected!", 1033, "."},
        StmtCase{"q.x := 1", "Identifier \"q\" not declared", 1030, "."},
        StmtCase{"a[1].x := 1", "CastMember or Object expected!", 1033, "."},
        // Built-in routines (the catalogue has its own tests).
        StmtCase{"refresh()", nullptr, 0, nullptr},
        StmtCase{"nosuchroutine()", "No such procedure!", 1029, "("}));

// Jump targets by node index, for the control statements.
struct JumpCase {
  const char* source;
  // Lists each node that has a jump, in ascending node order; the comparison is exact, so a jump
  // left out of the row fails as well as a wrong target.
  std::vector<std::pair<int, int>> jumps;  // (node index, target index)
};

class Jumps : public CompilerTest, public ::testing::WithParamInterface<JumpCase> {};

// An `if` leads to its `else` or past the statement, and an `else` past its own part. In a `case`
// the labels form a chain: in the row with `1, 2:` and `3..4:`, 9 goes to 11, 11 to 17, 17 to 19,
// 19 to the `else` at 22, and that to the closing `end` at 27, while the `case` node itself goes
// to 28, the token after that `end`.
TEST_P(Jumps, LinkEachControlNodeToTheTokenAfterItsPart) {
  const JumpCase& c = GetParam();
  CompileOutcome r = compile(c.source);
  // Stops the test here on failure, since the walk below needs the node list of a script that
  // compiled.
  ASSERT_TRUE(r.ok) << r.message;
  auto n = nodes_of(head());
  std::vector<std::pair<int, int>> got;
  // Jump is a pointer to another node of the same list; `index_in` turns it into the numbering the
  // table uses. Nodes with a null Jump are left out.
  for (std::size_t k = 0; k < n.size(); ++k)
    if (n[k]->Jump) got.push_back({static_cast<int>(k), index_in(head(), n[k]->Jump)});
  EXPECT_EQ(got, c.jumps) << c.source;
}

// Node indexes: `var i : integer ;` are 0..4 and `begin` is 5, so the body
// starts at 6.
INSTANTIATE_TEST_SUITE_P(
    Table, Jumps,
    ::testing::Values(
        // if 6, i 7, = 8, 1 9, then 10, i 11, := 12, 2 13, else 14, i 15, := 16, 3 17, ; 18
        JumpCase{"var i : integer; begin if i = 1 then i := 2 else i := 3; end.", {{6, 14}, {14, 18}}},
        // if 6, i 7, then 8, i 9, := 10, 1 11, end 12
        JumpCase{"var i : integer; begin if i then i := 1 end.", {{6, 12}}},
        // while 6, i 7, do 8, i 9, := 10, 0 11, ; 12
        JumpCase{"var i : integer; begin while i do i := 0; end.", {{6, 12}}},
        // for 6 i 7 := 8 1 9 to 10 2 11 do 12 begin 13 end 14 end 15
        JumpCase{"var i : integer; begin for i := 1 to 2 do begin end end.", {{6, 15}}},
        // case 6 i 7 of 8 | 1 9 , 10 2 11 : 12 i 13 := 14 0 15 ; 16 | 3 17 .. 18 4 19 : 20 ; 21
        // | else 22 i 23 := 24 1 25 ; 26 | end 27 | end 28
        JumpCase{"var i : integer; begin case i of 1, 2: i := 0; 3..4: ; else i := 1; end end.",
                 {{6, 28}, {9, 11}, {11, 17}, {17, 19}, {19, 22}, {22, 27}}},
        // case without else: case 6 i 7 of 8 5 9 : 10 ; 11 end 12 ; 13
        JumpCase{"var i : integer; begin case i of 5: ; end; end.", {{6, 13}, {9, 12}}},
        // try 6 i 7 := 8 1 9 except 10 i 11 := 12 2 13 end 14
        JumpCase{"var i : integer; begin try i := 1 except i := 2 end.", {{6, 10}, {10, 14}}},
        // try 6 i 7 := 8 1 9 ; 10
        JumpCase{"var i : integer; begin try i := 1; end.", {{6, 10}}},
        // nested: if 6 i 7 then 8 while 9 i 10 do 11 i 12 := 13 0 14 else 15 i 16 := 17 1 18 end 19
        JumpCase{"var i : integer; begin if i then while i do i := 0 else i := 1 end.",
                 {{6, 15}, {9, 15}, {15, 19}}}));

// Compares kind, code, text and jump of all 25 nodes, then picks out values, slots and positions.
// The parameter `a` and the global `g` both have code 1, because locals and globals are numbered
// separately and only the node kind tells them apart.
TEST_F(CompilerTest, TheExampleCodeListNodeForNode) {
  CompileOutcome r = compile(
      "procedure(a : integer);\r\nvar global g : string;\r\nbegin\r\nif a > 1 then g := \"x\";\r\nend.", true);
  ASSERT_TRUE(r.ok) << r.message;
  struct Want {
    K kind;
    std::int32_t code;
    const char* text;
  };
  std::vector<Want> want = {
      {K::KwProcedure, 0, ""}, {K::LParen, 0, ""},   {K::Ident, 1, ""},     {K::Colon, 0, ""},
      {K::KwInteger, 0, ""},   {K::RParen, 0, ""},   {K::Semicolon, 0, ""}, {K::KwVar, 0, ""},
      {K::KwGlobal, 0, ""},    {K::GlobalVar, 1, ""}, {K::Colon, 0, ""},    {K::KwString, 0, ""},
      {K::Semicolon, 0, ""},   {K::KwBegin, 0, ""},  {K::KwIf, 0, ""},      {K::Ident, 1, ""},
      {K::RelOp, 2, ""},       {K::Number, 0, ""},   {K::KwThen, 0, ""},    {K::GlobalVar, 1, ""},
      {K::Assign, 0, ""},      {K::StringLit, 0, "x"}, {K::Semicolon, 0, ""}, {K::KwEnd, 0, ""},
      {K::Dot, 0, ""},
  };
  auto n = nodes_of(head());
  // Has to be an ASSERT: the loop indexes `want` with the node count, so a longer list would read
  // past its end.
  ASSERT_EQ(n.size(), want.size());
  for (std::size_t k = 0; k < n.size(); ++k) {
    EXPECT_EQ(n[k]->Kind, want[k].kind) << k;
    EXPECT_EQ(n[k]->Code, want[k].code) << k;
    EXPECT_EQ(n[k]->Text, want[k].text) << k;
    // Node 14 is the `if`, the only control statement in the script, so it alone may have a jump;
    // its target is checked after the loop.
    if (k != 14) {
      EXPECT_EQ(n[k]->Jump, nullptr) << k;
    }
  }
  EXPECT_EQ(n[2]->Value, 1);
  EXPECT_EQ(n[9]->Value, 1);
  // The literal `1` carries its number in Value, while its Code stays 0.
  EXPECT_EQ(n[17]->Value, 1);
  EXPECT_EQ(n[14]->Jump, n[22]);  // the `;` after the if statement
  // The script declares no local of its own, so this one slot is the parameter `a`.
  EXPECT_EQ(code->LocalSlots, 1);
  EXPECT_EQ(code->GlobalSlots, 1);
  // One integer parameter gives the one letter `i`. STREQ compares the characters, where EXPECT_EQ
  // on C strings would compare addresses.
  EXPECT_STREQ(code->ParamLetters, "i");
  // Positions of a few nodes.
  EXPECT_EQ(n[14]->StartPos, 56);
  // The first two lines take 25 and 24 characters with their line breaks and `begin` takes 7, so
  // `if` starts at 56. EndPos is one past the last character, hence 58.
  EXPECT_EQ(n[14]->EndPos, 58);
  // The literal starts 19 characters after the `if`, 56 + 19 = 75. Its span includes both quotes,
  // which Text leaves out, so it ends at 78.
  EXPECT_EQ(n[21]->StartPos, 75);
  EXPECT_EQ(n[21]->EndPos, 78);
}

// Checks the rule in both directions over the whole list, then the names that were replaced by
// codes and the texts that stayed.
TEST_F(CompilerTest, AfterCompilingOnlyTheFourKindsKeepText) {
  ASSERT_TRUE(compile("var s : string; var o : object; begin s := \"lit\"; o.member := Other!Pic end.").ok);
  for (auto* n = head(); n; n = n->Next) {
    // A kind that keeps text must have some here, so an empty string literal added to the script
    // would fail this check.
    if (keeps_text(n->Kind))
      EXPECT_FALSE(n->Text.empty()) << node_kind_name(static_cast<int>(n->Kind));
    else
      EXPECT_TRUE(n->Text.empty()) << node_kind_name(static_cast<int>(n->Kind));
  }
  auto n = nodes_of(head());
  // Indexes count from the first `var`: the two declarations fill 0 to 9 and `begin` is 10.
  // Variables of different types share one numbering, so `s` gets code 1 and `o` code 2.
  EXPECT_EQ(n[11]->Kind, K::Ident);
  EXPECT_EQ(n[11]->Code, 1);
  EXPECT_EQ(n[13]->Text, "lit");
  EXPECT_EQ(n[15]->Kind, K::LocalObjVar);
  EXPECT_EQ(n[15]->Code, 2);
  EXPECT_EQ(n[17]->Kind, K::ObjMember);
  EXPECT_EQ(n[17]->Text, "member");
  EXPECT_EQ(n[19]->Kind, K::ScoreRef);
  // Written `Other` in the script: score and cast member names are stored in lower case.
  EXPECT_EQ(n[19]->Text, "other");
  EXPECT_EQ(n[21]->Kind, K::CastObject);
  EXPECT_EQ(n[21]->Text, "pic");
}

// The single word `Cast1` is expanded into a reference with two numbers in brackets, so the list
// is longer than the source suggests.
TEST_F(CompilerTest, CastMemberAssignmentBindsOnceAndReadsLikeTheExplicitForm) {
  ASSERT_TRUE(compile("begin Cast1.Visible := 1 end.").ok);
  std::vector<K> want = {K::KwBegin, K::CastRef, K::LBracket, K::Number, K::Comma,  K::Number,
                         K::RBracket, K::Dot,    K::Property, K::Assign, K::Number, K::KwEnd, K::Dot};
  EXPECT_EQ(kinds_of(head()), want);
  // An exact count, so an additional request to the host would fail the test; it also guards the
  // two index accesses below.
  ASSERT_EQ(host.requests.size(), 2u);
  EXPECT_EQ(host.requests[0].message, 10046);
  EXPECT_EQ(host.requests[1].message, 10050);
  // Node 8 is `Visible`, pushed back by the seven nodes for `begin`, the expanded `Cast1` and the
  // dot.
  EXPECT_EQ(nodes_of(head())[8]->Code, 11);
}

// Compiles four scripts in turn. The expected counts hold only because the recorded hints and
// releases start afresh with each compile.
TEST_F(CompilerTest, MethodCallsAskForLettersReleaseThemAndHint) {
  std::string src = "var s : string; begin Cast1.Play(1, s) end.";
  ASSERT_TRUE(compile(src).ok);
  std::vector<int> messages;
  for (auto& q : host.requests) messages.push_back(q.message);
  EXPECT_EQ(messages, (std::vector<int>{10046, 10050, 10051, 10066, 10063}));
  EXPECT_EQ(host.releases, 1);
  ASSERT_EQ(host.hints.size(), 1u);
  // The names in the hint are the type letters of the method's parameters, not the arguments of
  // the call: the first argument is the literal 1 and still appears as `i`.
  EXPECT_EQ(host.hints[0].text, "(i : Integer; s : String)");
  // Index 32 in this source, the opening parenthesis after `Cast1.Play`.
  EXPECT_EQ(host.hints[0].paren_index, static_cast<std::int32_t>(src.find('(')));
  auto n = nodes_of(head());
  EXPECT_EQ(n[13]->Kind, K::Method);
  EXPECT_EQ(n[13]->Code, 21);
  // The position sent is the index of the last character read.
  EXPECT_EQ(host.requests[0].position, static_cast<std::int32_t>(src.find("Cast1") + 5));

  // `w` has to be declared here; the same call in the statement table, where it is not, is an
  // error.
  ASSERT_TRUE(compile("var c : char; var l : oleobject; var o : object; var w : widestring; "
                      "begin Cast1.Mixed(2.5, c, l, o, w) end.")
                  .ok);
  ASSERT_EQ(host.hints.size(), 1u);
  EXPECT_EQ(host.hints[0].text, "(r : Real; l : OLEObject; o : Object)");  // c and x add nothing

  // `Stop` has a parameter list that is empty, which still produces a hint, unlike `Any` below.
  ASSERT_TRUE(compile("begin Cast1.Stop() end.").ok);
  ASSERT_EQ(host.hints.size(), 1u);
  EXPECT_EQ(host.hints[0].text, "()");

  // A method without a list: no release, no hint.
  ASSERT_TRUE(compile("begin Cast1.Any() end.").ok);
  EXPECT_EQ(host.releases, 0);
  EXPECT_TRUE(host.hints.empty());
}

// The first compile only makes `go` and `gl` known; the second script uses them without declaring
// them.
TEST_F(CompilerTest, ObjectVariablesGetTheirOwnKinds) {
  ASSERT_TRUE(compile("var global go : object; var global gl : oleobject; begin end.", true).ok);
  ASSERT_TRUE(compile("var o : object; var l : oleobject; var i : integer; "
                      "begin o.a := 1; l.b(); go.c := 2; gl.d(1); i := go.e; i := gl.f(2) end.")
                  .ok);
  // Collects the uses in the body in source order, so the six entries are `o`, `l`, `go`, `gl`,
  // `go`, `gl`. The names in the declarations of `o` and `l` do not show up with these kinds.
  std::vector<std::pair<K, std::int32_t>> vars;
  for (auto* n = head(); n; n = n->Next)
    if (n->Kind == K::LocalObjVar || n->Kind == K::LocalOleVar || n->Kind == K::GlobalObjVar ||
        n->Kind == K::GlobalOleVar)
      vars.push_back({n->Kind, n->Code});
  EXPECT_EQ(vars, (std::vector<std::pair<K, std::int32_t>>{{K::LocalObjVar, 1},
                                                            {K::LocalOleVar, 2},
                                                            {K::GlobalObjVar, 1},
                                                            {K::GlobalOleVar, 2},
                                                            {K::GlobalObjVar, 1},
                                                            {K::GlobalOleVar, 2}}));
}

TEST_F(CompilerTest, GlobalReferencesBecomeGlobalVarWithTheirSlot) {
  ASSERT_TRUE(compile("var global g1 : integer; var global g2[1..3] : string; begin end.", true).ok);
  ASSERT_TRUE(compile("var x : integer; begin x := g1; g2[2] := \"a\" end.").ok);
  auto n = nodes_of(head());
  EXPECT_EQ(n[6]->Kind, K::Ident);
  EXPECT_EQ(n[6]->Code, 1);
  EXPECT_EQ(n[8]->Kind, K::GlobalVar);
  EXPECT_EQ(n[8]->Code, 1);
  EXPECT_EQ(n[10]->Kind, K::GlobalVar);
  // An indexed access keeps the first slot of the array: `g2[2]` has code 2 because `g1` takes
  // slot 1, and the index follows as nodes of its own.
  EXPECT_EQ(n[10]->Code, 2);
  // One slot for `g1` and three for `g2[1..3]`, counted although the second script declares no
  // global.
  EXPECT_EQ(code->GlobalSlots, 4);
}

// Calls `compile_code` directly, with the host's usual parameters, so that the missing host
// pointer is the only difference from the other tests.
TEST_F(CompilerTest, WithoutHostCallbackCastMemberStatementsFail) {
  code.reset(create_code(0, "var o : object; begin o.x := 1 end."));
  CompileParams p = host.params(kScore);
  p.host = nullptr;
  CompileOutcome r = compile_code(st, *code, p);
  EXPECT_EQ(r.message, "internal error - can not connect to score");
  EXPECT_EQ(r.number, 1033);
}

}  // namespace
}  // namespace zenprs::testing
