// Calls bound through the host while compiling: goto's frame markers and
// the cast member argument of getcastframe and getcastchannel.
#include <gtest/gtest.h>

#include "catalogue_fixture.h"

namespace zenprs::testing {
namespace {

using K = NodeKind;

// Joins the compile-and-compare helper of CatalogueTest with a table row as the test parameter.
class Bindings : public CatalogueTest, public ::testing::WithParamInterface<CallCase> {};

// Compiles with owner 5002 instead of the default 0, so that the rows using me have a cast member
// to refer to.
TEST_P(Bindings, CompileOrFailWithMessageNumberAndPosition) { check(GetParam(), 5002); }

// For tests that look at the compiled nodes and the host's requests, which a table row cannot
// express.
class BoundCalls : public CatalogueTest {};

// A leading string literal is taken as the whole argument, so "intro" + "x" fails at the plus sign
// instead of being joined. Anything else is an expression that must be numeric, and its type is
// judged once it has been read, so the error sits on the closing parenthesis. Marker names match
// regardless of case.
INSTANTIATE_TEST_SUITE_P(
    Goto, Bindings,
    ::testing::Values(
        CallCase{"goto(\"intro\"); goto(\"INTRO\")", nullptr, 0, nullptr},
        CallCase{"goto(5); goto(2.5); goto(vi + 1); goto(vr)", nullptr, 0, nullptr},
        CallCase{"goto(\"nowhere\")", "Illegal frame-marker in Goto-statement!", 1002, ")"},
        CallCase{"goto(\"intro\" + \"x\")", ") expected in goto-statement!", 1002, "+"},
        CallCase{"goto(\"intro\" 1)", ") expected in goto-statement!", 1002, "1"},
        CallCase{"goto(vs)", "Type mismatch in goto-statement!", 1035, ")"},
        CallCase{"goto(vc)", "Type mismatch in goto-statement!", 1035, ")"},
        // Only an argument that starts with a literal is a marker.
        CallCase{"goto(vs + \"intro\")", "Type mismatch in goto-statement!", 1035, ")"},
        CallCase{"goto 5", "( expected in goto-statement!", 1001, "5"},
        CallCase{"goto(5 6)", ") expected in goto-statement!", 1002, "6"},
        CallCase{"vi := goto(1)", "No such function", 1030, "("}));

// A name that is no cast member gives 1033, and an argument that is not a name at all gives 1017.
// The row for the variable looks for "vi)" because plain "vi" would first be found at the start of
// the body. Called as a statement, the same bad name is reported as an unknown procedure.
INSTANTIATE_TEST_SUITE_P(
    CastPlace, Bindings,
    ::testing::Values(
        CallCase{"vi := getcastframe(Cast1) + getcastchannel(button) + getcastframe(me)", nullptr, 0, nullptr},
        CallCase{"getcastframe(Cast1); getcastchannel(Cast1)", nullptr, 0, nullptr},
        CallCase{"vi := getcastframe(Nobody)", "illegal castmember-name", 1033, "Nobody"},
        // Variables are not cast members.
        CallCase{"vi := getcastchannel(vi)", "illegal castmember-name", 1033, "vi)"},
        CallCase{"vi := getcastframe(\"Cast1\")", "CastMember name expected in GetCastFrame-statement!", 1017,
                 "\"Cast1\""},
        CallCase{"vi := getcastchannel(1)", "CastMember name expected in GetCastChannel-statement!", 1017, "1"},
        CallCase{"vi := getcastframe(Cast1, 2)", ") expected", 1002, ","},
        CallCase{"vs := getcastframe(Cast1)", "Type mismatch", 1035, nullptr},
        CallCase{"getcastframe(Nobody)", "No such procedure!", 1029, "Nobody"}));

// The literal's node is turned into a Number node holding 12, the frame the host gives for intro,
// so the compiled call no longer contains the marker's name.
TEST_F(BoundCalls, GotoMarkerBecomesTheFrameNumber) {
  const std::string body = "goto(\"intro\")";
  ASSERT_TRUE(compile_body(body).ok);
  const TokenTypeEdit* n = node_at(body_offset());
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Kind, K::ProcCall);
  EXPECT_EQ(n->Code, 1000);
  // Each link is checked fatally before the next one is followed, since the checks below read
  // through the whole chain.
  ASSERT_NE(n->Next, nullptr);
  ASSERT_NE(n->Next->Next, nullptr);
  ASSERT_NE(n->Next->Next->Next, nullptr);
  EXPECT_EQ(n->Next->Kind, K::LParen);
  EXPECT_EQ(n->Next->Next->Kind, K::Number);
  EXPECT_EQ(n->Next->Next->Value, 12.0);
  EXPECT_EQ(n->Next->Next->Next->Kind, K::RParen);
  // One marker must cause exactly one request, carrying the name and the score that the compile
  // was started with.
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].message, kInfoFrameMarker);
  EXPECT_EQ(host.requests[0].name, "intro");
  EXPECT_EQ(host.requests[0].score, kScore);
}

TEST_F(BoundCalls, GotoMarkerIsLookedUpInTheCompilesScore) {
  // The source is assembled by hand because compile_body offers no way to choose a score. The
  // marker that kScore knows must be unknown under kOtherScore.
  code.reset(create_code(0, (std::string(catalogue_decls()) + "goto(\"intro\") end.").c_str()));
  CompileOutcome r = compile_code(st, *code, host.params(kOtherScore));
  EXPECT_EQ(r.message, "Illegal frame-marker in Goto-statement!");
}

// A numeric goto needs nothing from the host and still compiles. A marker fails just like an
// unknown one, while a cast member gets a message of its own.
TEST_F(BoundCalls, WithoutHostCallbackMarkersAndCastMembersCannotBeBound) {
  CompileParams p = host.params(kScore);
  p.host = nullptr;
  struct {
    const char* body;
    const char* message;
    std::int32_t number;
  } cases[] = {
      {"goto(5)", "", 0},
      {"goto(\"intro\")", "Illegal frame-marker in Goto-statement!", 1002},
      {"vi := getcastframe(Cast1)", "internal error - can not connect to score", 1033},
  };
  for (const auto& c : cases) {
    code.reset(create_code(0, (std::string(catalogue_decls()) + c.body + " end.").c_str()));
    CompileOutcome r = compile_code(st, *code, p);
    // A row with number 0 is expected to compile; that number is the only sign of success in this
    // table.
    EXPECT_EQ(r.ok, c.number == 0) << c.body;
    EXPECT_EQ(r.message, c.message) << c.body;
    EXPECT_EQ(r.number, c.number) << c.body;
  }
}

// The cast member's name is replaced by a plain number, as with goto markers. The me rows compile
// under owner 5002 and the Cast1 rows under 0, and ME in capitals must work as well.
TEST_F(BoundCalls, CastMemberArgumentBecomesItsFrameOrChannel) {
  struct {
    const char* call;
    std::int32_t owner;
    double value;
  } cases[] = {
      {"getcastframe(Cast1)", 0, 3}, {"getcastchannel(Cast1)", 0, 4},
      {"getcastframe(me)", 5002, 1}, {"getcastchannel(ME)", 5002, 2},
  };
  for (const auto& c : cases) {
    const std::string body = std::string("vi := ") + c.call;
    ASSERT_TRUE(compile_body(body, c.owner).ok) << c.call;
    // Six characters for "vi := ", which puts the lookup on the name of the called function.
    const TokenTypeEdit* n = node_at(body_offset() + 6);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Kind, K::FuncCall);
    ASSERT_NE(n->Next, nullptr);
    const TokenTypeEdit* arg = n->Next->Next;
    ASSERT_NE(arg, nullptr);
    EXPECT_EQ(n->Next->Kind, K::LParen);
    EXPECT_EQ(arg->Kind, K::Number) << c.call;
    EXPECT_EQ(arg->Value, c.value) << c.call;
    ASSERT_NE(arg->Next, nullptr);
    EXPECT_EQ(arg->Next->Kind, K::RParen);
    // Expects one request after each row's compile, not a total that grows over the loop.
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].message, kInfoCastFrameChannel);
    EXPECT_EQ(host.requests[0].value1, c.owner) << c.call;  // the Owner goes in for `me` only
  }
}

}  // namespace
}  // namespace zenprs::testing
