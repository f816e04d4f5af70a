/*
 * Compiles short scripts and checks that each one either succeeds or fails with an exact message,
 * error number and position. Table rows supply one body each, which a shared runner wraps in the
 * same declarations and a closing `end.`, so a row says only what is special about it. The tests
 * after the tables call the compiler on whole scripts and inspect what it leaves behind: the node
 * list of the code object and the requests recorded by the fake host. Both come from the fixture
 * and describe the latest compile only, so they have to be read before the next one.
 */
#include <gtest/gtest.h>

#include "compiler/constants.h"
#include "compiler_fixture.h"

namespace zenprs::testing {
namespace {

using K = NodeKind;

// Every script starts with these declarations.
const char* const kDecls =
    "var i : integer; var j : integer; var r : real; var c : char; var s : string;\r\n"
    "var o : object; var l : oleobject; var w : widestring; var a[1..5] : integer;\r\n"
    "begin\r\n";

// One table row. When `message` is null the other two expectations are not looked at, so success
// rows fill them with 0 and null. The position is given as text instead of a number, so rows stay
// valid when the shared declarations change length.
struct ScriptCase {
  const char* body;     // statements between begin and end
  const char* message;  // null: compiles
  std::int32_t number;
  const char* at;       // the error position is where this text first occurs
                        // in the body (null: at the final `end`)
};

// Lets GoogleTest print the script body for a failing row instead of the raw bytes of the struct.
// It is found by argument lookup, so it has to stay in the same namespace as `ScriptCase`.
std::ostream& operator<<(std::ostream& o, const ScriptCase& c) { return o << c.body; }

// Base for both tables. It joins the compiler fixture with GoogleTest's parameter interface and
// declares no test itself, so rows run only through the derived suites, which differ in the owner
// they pass.
class Scripts : public CompilerTest, public ::testing::WithParamInterface<ScriptCase> {
 protected:
  // Compiles one row and checks its outcome. `owner` becomes the owner of the code object, and 0
  // means the script has none, in which case `me` is an unknown name.
  void run(const ScriptCase& c, std::int32_t owner = 0) {
    // The leading space keeps `end` apart from the last word of the body, and the source then ends
    // in exactly the four characters `end.`, which the default position below counts on.
    std::string src = std::string(kDecls) + c.body + " end.";
    CompileOutcome r = compile(src, false, owner);
    // Success rows stop here. The message, number and position are printed so that an unexpected
    // error can be understood from the log.
    if (!c.message) {
      EXPECT_TRUE(r.ok) << c.body << " -> " << r.message << " [" << r.number << "] at " << r.position;
      return;
    }
    EXPECT_FALSE(r.ok) << c.body;
    EXPECT_EQ(r.message, c.message) << c.body;
    EXPECT_EQ(r.number, c.number) << c.body;
    std::size_t body_at = std::string(kDecls).size();
    // Positions count from the start of the whole source, so the length of the declarations is
    // added. In `i := i = j` the text `= j` is first found at offset 7, because the `=` of `:=` is
    // followed by ` i`, giving `body_at + 7`. The text must occur in the body, as a failed `find`
    // would wrap round to `body_at - 1`. With null, `size - 4` is the `e` of the final `end.`.
    std::int32_t want = c.at ? static_cast<std::int32_t>(body_at + std::string(c.body).find(c.at))
                             : static_cast<std::int32_t>(src.size() - 4);
    EXPECT_EQ(r.position, want) << c.body;
  }
};

// An empty subclass gives this table its own suite name and its own test body, so its rows run
// without an owner while the cast member rows run with one.
class ExpressionScripts : public Scripts {};
TEST_P(ExpressionScripts, CompileOrFailAsTheTypeRulesSay) { run(GetParam()); }

// A null position means the error was noticed only once the body was used up. In `i := 2.5 + 1`
// the Real first term makes the sum Real, and the mismatch with `i` shows at the final `end`. A
// String to the left of `-`, `or` or `and` is reported at the operator itself, but a bad right
// operand, as in `i - s`, only after it has been read. A Real to the left of `mod` is also
// reported late. When adding a row, choose a position text whose first occurrence is the intended
// one.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionScripts,
    ::testing::Values(
        // The type of a sum is its first term's.
        ScriptCase{"i := 1 + 2.5", nullptr, 0, nullptr},
        ScriptCase{"i := 2.5 + 1", "Type mismatch", 1035, nullptr},
        ScriptCase{"r := 2.5 + 1", nullptr, 0, nullptr},
        ScriptCase{"s := \"abc\" + 1", nullptr, 0, nullptr},
        ScriptCase{"s := \"abc\" - 1", "Type mismatch", 1035, "- 1"},
        ScriptCase{"s := \"a\" + 2.5", "Type mismatch", 1035, nullptr},
        ScriptCase{"s := c + s", nullptr, 0, nullptr},
        ScriptCase{"s := s + o", nullptr, 0, nullptr},
        ScriptCase{"i := i - r", nullptr, 0, nullptr},  // an Integer first term keeps the type
        ScriptCase{"r := r - r", nullptr, 0, nullptr},
        ScriptCase{"r := i or r", nullptr, 0, nullptr},
        ScriptCase{"s := s or s", "Type mismatch", 1035, "or"},
        ScriptCase{"i := i - s", "Type mismatch", 1035, nullptr},
        ScriptCase{"i := i + ", "Factor expected", 1019, nullptr},
        // A signed leading term ends the simple expression.
        ScriptCase{"i := -i + j", "END expected", 1016, "+ j"},
        ScriptCase{"i := j - i", nullptr, 0, nullptr},
        ScriptCase{"i := -s", "Type mismatch", 1035, nullptr},
        ScriptCase{"r := +2.5", nullptr, 0, nullptr},
        // Terms.
        ScriptCase{"i := 7 div 2", nullptr, 0, nullptr},
        ScriptCase{"r := 7 / 2", nullptr, 0, nullptr},
        ScriptCase{"i := 7 / 2", "Type mismatch", 1035, nullptr},
        ScriptCase{"i := 7.5 mod 2", "Type mismatch", 1035, nullptr},
        ScriptCase{"i := 7 mod 2.5", "Type mismatch", 1035, nullptr},
        ScriptCase{"i := i * 2.5", "Type mismatch", 1035, nullptr},
        ScriptCase{"r := i * 2.5", nullptr, 0, nullptr},
        ScriptCase{"i := i and j", nullptr, 0, nullptr},
        ScriptCase{"i := s and j", "Type mismatch", 1035, "and"},
        ScriptCase{"i := j * s", "Type mismatch", 1035, nullptr},
        ScriptCase{"i := not i", nullptr, 0, nullptr},
        ScriptCase{"i := true", nullptr, 0, nullptr},
        // Relational operators only in conditions.
        ScriptCase{"i := (i = j)", ") expected", 1002, "= j"},
        ScriptCase{"i := i = j", "END expected", 1016, "= j"},
        ScriptCase{"i := (i + 1) * 2", nullptr, 0, nullptr},
        ScriptCase{"if (i > 1) and (j < 2) then i := 1", nullptr, 0, nullptr},
        ScriptCase{"if not (i > 1) then i := 1", nullptr, 0, nullptr},
        ScriptCase{"if ((i > 1)) then i := 1", nullptr, 0, nullptr},
        ScriptCase{"if c = \"x\" then i := 1", nullptr, 0, nullptr},
        ScriptCase{"if i = 1.5 then i := 1", nullptr, 0, nullptr},
        ScriptCase{"if i = \"x\" then i := 1", "Type mismatch", 1035, "then"},
        ScriptCase{"if s then i := 1", "Boolean expression expected", 1010, "then"},
        ScriptCase{"if (s) then i := 1", "Boolean expression expected", 1010, ")"},
        ScriptCase{"if r then i := 1 else i := 2", nullptr, 0, nullptr},
        ScriptCase{"while i do i := 1", nullptr, 0, nullptr},
        ScriptCase{"while o do i := 1", "Boolean expression expected", 1010, "do"},
        // Names: variables, arrays and indexes.
        ScriptCase{"i := q", "variable, constant or CastMember expected!", 1033, nullptr},
        ScriptCase{"q := 1", "Identifier \"q\" not declared", 1021, nullptr},
        ScriptCase{"s := i", "Type mismatch", 1035, nullptr},
        ScriptCase{"r := i", nullptr, 0, nullptr},
        ScriptCase{"c := s", nullptr, 0, nullptr},
        ScriptCase{"w := s", "Type mismatch", 1035, nullptr},
        ScriptCase{"o := l", "Type mismatch", 1035, nullptr},
        ScriptCase{"l := l", nullptr, 0, nullptr},
        ScriptCase{"i := a", "Identifier \"a\" is an array", 1021, nullptr},
        ScriptCase{"i := a[1]", nullptr, 0, nullptr},
        ScriptCase{"i := a[i + 1] * a[2]", nullptr, 0, nullptr},
        ScriptCase{"i := i[1]", "Identifier \"i\" is not an array", 1021, nullptr},
        ScriptCase{"a := 1", "identifier \"a\" is an array", 1035, nullptr},
        ScriptCase{"i[1] := 1", "identifier \"i\" is not an array", 1035, nullptr},
        ScriptCase{"a[1] := 1", nullptr, 0, nullptr},
        ScriptCase{"a[s] := 1", "integer expected", 1033, "]"},
        ScriptCase{"i := a[s]", "integer expected", 1033, "]"},
        ScriptCase{"i := a[1 + 2", "] expected", 1002, nullptr},
        ScriptCase{"i := a[]", "expression expected 3", 1002, "]"},
        ScriptCase{"i := ;", "expression expected 2", 1017, ";"},
        ScriptCase{"i := )", "expression expected 2", 1017, ")"},
        ScriptCase{"i := *", "expression expected 2", 1017, "*"},
        // Objects without a host binding.
        ScriptCase{"i := callingcast.x", nullptr, 0, nullptr},
        ScriptCase{"o := callingcast", nullptr, 0, nullptr},
        ScriptCase{"i := callingcast", "Type mismatch", 1035, nullptr},
        ScriptCase{"i := cast[1, 2].x", nullptr, 0, nullptr},
        ScriptCase{"o := cast[i, j]", nullptr, 0, nullptr},
        ScriptCase{"o := cast[s, 2]", "integer expected", 1033, ","},
        ScriptCase{"o := cast(1, 2)", "[ expectet", 1033, "("},
        ScriptCase{"o := cast[1; 2]", ", expected", 1033, ";"},
        ScriptCase{"o := cast[1, 2)", "] expected", 1033, ")"},
        ScriptCase{"i := callingcast.1", "property expectet", 1033, "1"},
        ScriptCase{"i := o.x", nullptr, 0, nullptr},
        ScriptCase{"s := o.x + 1", nullptr, 0, nullptr},
        ScriptCase{"s := l.f(1, \"a\", o)", nullptr, 0, nullptr},
        ScriptCase{"s := l.f()", nullptr, 0, nullptr},
        ScriptCase{"s := l.f", nullptr, 0, nullptr},
        ScriptCase{"s := l.f(1 \"a\")", ") or , expectet", 1033, "\"a\""},
        ScriptCase{"s := l.1", "property or method expectet", 1033, "1"},
        ScriptCase{"i := s.x", "CastMember or Object expected!", 1033, "."},
        ScriptCase{"i := q.x", "Identifier \"q\" not declared", 1030, "."},
        // Calls are handed to the routine catalogue.
        ScriptCase{"i := nosuchthing(1)", "No such function", 1030, "("},
        ScriptCase{"nosuchthing(1)", "No such procedure!", 1029, "("}));

// Cast members, scores and `me` through the host.
class CastScripts : public Scripts {};
// Owner 5002 is the id of `Button` in the fixture's movie, so the `me` rows resolve to that
// member. Without an owner they would fail as unknown names.
TEST_P(CastScripts, BindThroughTheHost) { run(GetParam(), 5002); }

// These rows depend on the movie built in the fixture. The last number of each property there
// decides what it can be assigned to: `Visible` (3) fits an Integer, `Caption` (8) a String but no
// Integer, `Alpha` (5) and `Left` (5) a Real but no Integer, and `Data` (12) an Object.
// `Other!Cast1` fails because `Cast1` belongs to the score `Main` and the lookup does not fall
// back to it. A wrong score name is reported at the `!` after it, not at the name.
INSTANTIATE_TEST_SUITE_P(
    Table, CastScripts,
    ::testing::Values(
        ScriptCase{"i := Cast1.Visible", nullptr, 0, nullptr},
        ScriptCase{"s := Cast1.Caption", nullptr, 0, nullptr},
        ScriptCase{"i := Cast1.Caption", "Type mismatch", 1035, nullptr},
        ScriptCase{"r := Cast1.Alpha", nullptr, 0, nullptr},
        ScriptCase{"i := Cast1.Alpha", "Type mismatch", 1035, nullptr},
        ScriptCase{"o := Cast1.Data", nullptr, 0, nullptr},
        ScriptCase{"i := Cast1.Nope", "invalid property", 1033, "Nope"},
        ScriptCase{"i := Cast1.Play", "invalid property", 1033, "Play"},  // no methods in expressions
        ScriptCase{"i := Cast1.7", "property or method expectet", 1033, "7"},
        ScriptCase{"o := Button", nullptr, 0, nullptr},
        ScriptCase{"o := me", nullptr, 0, nullptr},
        ScriptCase{"i := me.Visible", nullptr, 0, nullptr},
        ScriptCase{"i := Button", "Type mismatch", 1035, nullptr},
        ScriptCase{"r := Other!Pic.Left", nullptr, 0, nullptr},
        ScriptCase{"i := Other!Pic.Left", "Type mismatch", 1035, nullptr},
        ScriptCase{"o := Other!Pic", nullptr, 0, nullptr},
        ScriptCase{"o := other!pic", nullptr, 0, nullptr},
        ScriptCase{"o := Other!Nope", "Invalid CastMember name", 1033, nullptr},
        ScriptCase{"r := Nope!Pic.Left", "illegal score-name", 1033, "!"},
        ScriptCase{"r := Other!Cast1.Visible", "illegal castmember-name", 1033, "."},
        ScriptCase{"r := Other!1", "CastMember-name expectet", 1033, "1"},
        ScriptCase{"i := Nobody", "variable, constant or CastMember expected!", 1033, nullptr}));

// The compiler replaces the member name by its frame and channel. The 13 tokens of the source
// become 18 nodes, because `Cast1` alone turns into the six nodes `CastRef [ 3 , 4 ]`.
TEST_F(CompilerTest, ANamedCastMemberReadsLikeTheExplicitForm) {
  ASSERT_TRUE(compile("var i : integer; begin i := Cast1.Visible end.").ok);
  auto n = nodes_of(head());
  // var i : integer ; begin i := CastRef [ Number , Number ] . Property end .
  std::vector<K> want = {K::KwVar,  K::Ident,    K::Colon,  K::KwInteger, K::Semicolon, K::KwBegin,
                         K::Ident,  K::Assign,   K::CastRef, K::LBracket, K::Number,    K::Comma,
                         K::Number, K::RBracket, K::Dot,    K::Property,  K::KwEnd,     K::Dot};
  // The whole list is compared before the fixed indexes below are used, so a failure here explains
  // wrong values further down.
  EXPECT_EQ(kinds_of(head()), want);
  EXPECT_EQ(n[10]->Value, 3);  // frame of Cast1
  EXPECT_EQ(n[12]->Value, 4);  // channel
  EXPECT_EQ(n[15]->Code, 11);  // property id
  // The brackets, the comma and the two numbers have no text in the source to carry, so they must
  // be left with empty text and a zero code.
  for (int k : {9, 10, 11, 12, 13}) {
    EXPECT_TRUE(n[k]->Text.empty());
    EXPECT_EQ(n[k]->Code, 0);
  }
  // One request finds the member and a second one finds the property. The order matters, since the
  // second is sent with the frame and channel that the first one returned. Names reach the host in
  // lower case.
  ASSERT_EQ(host.requests.size(), 2u);
  EXPECT_EQ(host.requests[0].message, 10046);
  EXPECT_EQ(host.requests[0].name, "cast1");
  EXPECT_EQ(host.requests[1].message, 10050);
  EXPECT_EQ(host.requests[1].name, "visible");
  EXPECT_EQ(host.requests[1].value1, 3);
  EXPECT_EQ(host.requests[1].value2, 4);
}

// Checks the order in which a bare name is looked up. Each compile clears the recorded requests,
// so the counts below belong to the compile just before them.
TEST_F(CompilerTest, NamesResolveVariableThenCastMemberThenConstant) {
  // A variable hides a cast member of the same name: no request is made.
  ASSERT_TRUE(compile("var button : integer; var i : integer; begin i := button end.").ok);
  EXPECT_TRUE(host.requests.empty());
  // A cast member hides a constant.
  zenhost::MovieModel m = host.model;
  // A member used as a value asks with 10047, while a member followed by a property asks with
  // 10046. It stays a single `CastObject` node that keeps its lower-case name and is not expanded
  // to frame and channel.
  ASSERT_TRUE(compile("var o : object; begin o := Button end.").ok);
  auto n = nodes_of(head());
  EXPECT_EQ(n[8]->Kind, K::CastObject);
  EXPECT_EQ(n[8]->Text, "button");
  EXPECT_EQ(n[8]->Code, 0);
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].message, 10047);
  // A variable hides a constant.
  ASSERT_TRUE(compile("var desktop : string; begin desktop := \"x\"; desktop := desktop end.").ok);
  // With no variable of that name, `Desktop` is found as a constant. This shows in the message: an
  // unknown name would give "variable, constant or CastMember expected!", but here only the type
  // does not fit a String.
  CompileOutcome r = compile("var s : string; begin s := Desktop end.");
  EXPECT_EQ(r.message, "Type mismatch");
}

// Covers `me` as a plain value, `me` without an owner, and `me` followed by a property. Only the
// last one has to ask the host, because it needs the frame and channel of the owner.
TEST_F(CompilerTest, MeIsTheOwner) {
  ASSERT_TRUE(compile("var o : object; begin o := me end.", false, 5001).ok);
  EXPECT_EQ(nodes_of(head())[8]->Kind, K::CastObject);
  EXPECT_TRUE(host.requests.empty());
  // No owner: `me` is an unknown name.
  EXPECT_EQ(compile("var o : object; begin o := me end.", false, 0).message,
            "variable, constant or CastMember expected!");
  // me.Property asks 10046 with the owner in Value1.
  ASSERT_TRUE(compile("var i : integer; begin i := me.Visible end.", false, 5002).ok);
  // Stops the test when nothing was recorded, since the next lines index the first request.
  ASSERT_FALSE(host.requests.empty());
  EXPECT_EQ(host.requests[0].message, 10046);
  EXPECT_EQ(host.requests[0].value1, 5002);
  // The list has the same shape as for a named member, so node 10 is again the first number inside
  // the brackets.
  EXPECT_EQ(nodes_of(head())[10]->Value, 1);  // Button's frame
}

// The redirection must end with the reference that named the score. The second assignment has no
// score name, so its requests have to go to the script's own score again.
TEST_F(CompilerTest, AScoreNameRedirectsTheRequestsOfItsReferenceOnly) {
  ASSERT_TRUE(compile("var r : real; begin r := Other!Pic.Left; r := Cast1.Alpha end.").ok);
  std::vector<std::pair<int, int>> sent;
  for (auto& q : host.requests) sent.push_back({q.message, q.score});
  // The request that looks up `Other` is itself still sent to score 100. The member and property
  // requests for `Pic` then go to 200, and both requests for `Cast1` return to 100.
  EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{
                      {10048, kScore}, {10046, kOtherScore}, {10050, kOtherScore}, {10046, kScore}, {10050, kScore}}));
  auto n = nodes_of(head());
  EXPECT_EQ(n[8]->Kind, K::ScoreRef);
  EXPECT_EQ(n[8]->Text, "other");
  EXPECT_EQ(n[9]->Kind, K::Bang);
  EXPECT_EQ(n[10]->Kind, K::CastRef);
}

// The last argument sets the score to 0. The bare name is then refused as unknown, and the loop
// proves that no object request was sent on the way.
TEST_F(CompilerTest, WithoutAScoreNoCastMemberObjectIsAskedFor) {
  CompileOutcome r = compile("var o : object; begin o := Button end.", false, 0, 0);
  EXPECT_EQ(r.message, "variable, constant or CastMember expected!");
  for (auto& q : host.requests) EXPECT_NE(q.message, 10047);
}

// Goes around the fixture's `compile` because the callback has to be removed from the parameters
// before compiling. The same changed parameters serve both halves, so the second compile proves
// that `o.x` does without the host.
TEST_F(CompilerTest, WithoutAHostCallbackScoresCannotBeReached) {
  code.reset(create_code(0, "var r : real; begin r := Other!Pic.Left end."));
  CompileParams p = host.params(kScore);
  p.host = nullptr;
  CompileOutcome r = compile_code(st, *code, p);
  EXPECT_EQ(r.message, "internal error - can not connect to score");
  EXPECT_EQ(r.number, 1033);
  // A member of an object variable needs no host in an expression.
  code.reset(create_code(0, "var o : object; var i : integer; begin i := o.x end."));
  EXPECT_TRUE(compile_code(st, *code, p).ok);
}

// Each nested construct needs its own limit check, so parentheses, `not`, `if` and `begin` are
// tried one by one. A construct that recursed without the check could exhaust the stack and end
// the whole test program instead of failing one case.
TEST_F(CompilerTest, DeepNestingIsRefusedNotOverflowed) {
  std::string deep = "var i : integer; begin i := " + std::string(5000, '(') + "1" + std::string(5000, ')') + " end.";
  CompileOutcome r = compile(deep);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "nesting too deep");
  std::string nots = "var i : integer; begin i := ";
  for (int k = 0; k < 3000; ++k) nots += "not ";
  nots += "1 end.";
  EXPECT_EQ(compile(nots).message, "nesting too deep");
  std::string ifs = "var i : integer; begin ";
  // Every `then` opens another statement inside the previous one, so this nests 3000 deep without
  // a single `begin`.
  for (int k = 0; k < 3000; ++k) ifs += "if i then ";
  ifs += "i := 1 end.";
  EXPECT_EQ(compile(ifs).message, "nesting too deep");
  // The 3000 inner `begin` words have 3000 matching `end` words and the outer pair closes with
  // `end.`, so the depth is the only thing to refuse.
  std::string begins = "begin " + [] {
    std::string b;
    for (int k = 0; k < 3000; ++k) b += "begin ";
    for (int k = 0; k < 3000; ++k) b += "end ";
    return b;
  }() + "end.";
  EXPECT_EQ(compile(begins).message, "nesting too deep");
  // Reasonable depth compiles.
  std::string fine = "var i : integer; begin i := " + std::string(100, '(') + "1" + std::string(100, ')') + " end.";
  // Guards against a limit set too low. For parentheses it has to lie above 100 and below 5000.
  EXPECT_TRUE(compile(fine).ok);
}

}  // namespace
}  // namespace zenprs::testing
