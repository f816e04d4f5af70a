// Messages of the base cast: authoring mouse handling, event dispatch to
// the member named by EventHandlers, start and stop, and the rectangles.
#include <gtest/gtest.h>

#include <string>

#include "cast_host.h"
#include "zenprs.h"

namespace {

using cast_test::CastHost;
using cast_test::message;

int32_t edit(LXCAST* c, LXSLOT id, LXSLOT param1 = 0, LXSLOT x = 0, LXSLOT y = 0) {
  const LXMESSAGE m = message(id, param1, x, y);
  return c->lpVtbl->EditMessage(c, &m);
}

TEST(CastEdit, PressInsideAsksNothingButAnnouncesItself) {
  CastHost host;
  LXCAST* c = host.make();
  // A new cast covers 50 x 50 at (0, 0), so x = 60 misses it; the single 10017 checked below shows
  // that this press told the host nothing.
  EXPECT_EQ(edit(c, LXMSG_LBUTTONDOWN, 1, 60, 5), 0);  // outside
  EXPECT_EQ(c->Pressed, 0);
  EXPECT_EQ(edit(c, LXMSG_LBUTTONDOWN, 1, 5, 6), 1);
  EXPECT_NE(c->Pressed, 0);
  EXPECT_EQ(c->PressX, 5);
  EXPECT_EQ(c->PressY, 6);
  EXPECT_EQ(host.codes(), std::vector<int32_t>{10017});
  EXPECT_EQ(CastHost::calls[0].s0, c->Owner);
  EXPECT_EQ(CastHost::calls[0].score, CastHost::kScore);
}

// A press at (5, 5) on a cast at (0, 0) with a 10 x 10 grid, then one move.
TEST(CastEdit, DragSnapsToTheGridOnlyBeyondOneStep) {
  // A distance is cut down to whole steps toward zero: 27 - 5 = 22 gives 20, and -12 - 5 = -17
  // gives -10. One full step is enough, as 15 - 5 = 10 moves the cast while 14 - 5 = 9 does not.
  const struct {
    LXSLOT x, y;
    int16_t left, top;
    bool moved;
  } cases[] = {
      {9, 9, 0, 0, false},     {14, 5, 0, 0, false},  {1, 1, 0, 0, false},  {15, 5, 10, 0, true},
      {27, 38, 20, 30, true},  {-20, 5, -20, 0, true}, {-12, 5, -10, 0, true}, {5, -7, 0, -10, true},
  };
  for (const auto& t : cases) {
    CastHost host;
    LXCAST* c = host.make("Cast 1", 3, 4);
    CastHost::answers.grid_x = CastHost::answers.grid_y = 10;
    edit(c, LXMSG_LBUTTONDOWN, 1, 5, 5);
    host.forget();
    EXPECT_EQ(edit(c, LXMSG_MOUSEMOVE, 1, t.x, t.y), 1);
    EXPECT_EQ(c->Left, t.left) << t.x << "," << t.y;
    EXPECT_EQ(c->Top, t.top) << t.x << "," << t.y;
    EXPECT_EQ(c->Bounds.Left, t.left);
    EXPECT_EQ(c->Bounds.Bottom, t.top + 50);
    if (!t.moved) {
      EXPECT_EQ(host.codes(), std::vector<int32_t>{10015});
      continue;
    }
    EXPECT_EQ(host.codes(), (std::vector<int32_t>{10015, 10105, 10018}));
    const auto& begin = CastHost::calls[1];
    EXPECT_EQ(begin.text, "CastMove");
    // make passed 3 and 4 as the cast's two numbers, and the announcement carries the pair twice.
    EXPECT_EQ(begin.s1, 3);
    EXPECT_EQ(begin.s2, 4);
    EXPECT_EQ(begin.s3, 3);
    EXPECT_EQ(begin.s4, 4);
  }
}

TEST(CastEdit, ShiftOrCtrlHeldNeverDrags) {
  // The mouse key state must be exactly 1, the left button alone: 5 adds Shift, 9 adds Ctrl, 3
  // adds the right button and 0 has no button down.
  for (LXSLOT keys : {LXSLOT{5}, LXSLOT{9}, LXSLOT{0}, LXSLOT{3}}) {
    CastHost host;
    LXCAST* c = host.make();
    edit(c, LXMSG_LBUTTONDOWN, 1, 5, 5);
    host.forget();
    EXPECT_EQ(edit(c, LXMSG_MOUSEMOVE, keys, 40, 40), 0);
    EXPECT_EQ(c->Left, 0);
    EXPECT_TRUE(host.codes().empty());
  }
}

TEST(CastEdit, AGridOfZeroMovesWithoutSnapping) {
  CastHost host;
  LXCAST* c = host.make();
  // Zero and negative steps both mean no grid, so the cast follows the mouse exactly: 8 - 5 = 3
  // and 12 - 5 = 7.
  CastHost::answers.grid_x = 0;
  CastHost::answers.grid_y = -4;
  edit(c, LXMSG_LBUTTONDOWN, 1, 5, 5);
  EXPECT_EQ(edit(c, LXMSG_MOUSEMOVE, 1, 8, 12), 1);
  EXPECT_EQ(c->Left, 3);
  EXPECT_EQ(c->Top, 7);
}

TEST(CastEdit, ReleaseEndsTheMoveAndKeepsThePress) {
  CastHost host;
  LXCAST* c = host.make();
  edit(c, LXMSG_LBUTTONDOWN, 1, 5, 5);
  edit(c, LXMSG_MOUSEMOVE, 1, 30, 30);
  host.forget();
  EXPECT_EQ(edit(c, LXMSG_LBUTTONUP, 0, 30, 30), 1);
  EXPECT_EQ(host.codes(), (std::vector<int32_t>{10106, 10014}));
  EXPECT_EQ(CastHost::calls[0].text, "CastMove");
  EXPECT_EQ(c->Moving, 0);
  EXPECT_NE(c->Pressed, 0);
  host.forget();
  // Moving is already 0, so no second end of move is announced. The press that is still set gets
  // this release answered with 1, unlike the release without a press in OtherMessages.
  EXPECT_EQ(edit(c, LXMSG_LBUTTONUP, 0, 30, 30), 1);
  EXPECT_EQ(host.codes(), std::vector<int32_t>{10014});
}

TEST(CastEdit, OtherMessages) {
  // x = 50 is already outside, since the right edge is not part of the cast. A double click is
  // reported to the host with 10016 yet answered 0.
  const struct {
    LXSLOT id;
    LXSLOT x;
    int32_t answer;
    std::vector<int32_t> codes;
  } cases[] = {
      {LXMSG_RBUTTONDOWN, 5, 1, {10052, 10017}}, {LXMSG_RBUTTONDOWN, 50, 0, {}},
      {LXMSG_LBUTTONDBLCLK, 5, 0, {10016}},      {LXMSG_LBUTTONDBLCLK, -1, 0, {}},
      {LXMSG_LBUTTONUP, 5, 0, {}},               {LXMSG_KEYDOWN, 5, 0, {}},
  };
  for (const auto& t : cases) {
    CastHost host;
    LXCAST* c = host.make();
    EXPECT_EQ(edit(c, t.id, 0, t.x, 5), t.answer) << t.id;
    EXPECT_EQ(host.codes(), t.codes) << t.id;
  }
  CastHost host;
  LXCAST* c = host.make();
  EXPECT_EQ(edit(c, LXMSG_START), 1);
  EXPECT_NE(c->Playing, 0);
  EXPECT_EQ(edit(c, LXMSG_STOP), 1);
  EXPECT_EQ(c->Playing, 0);
}

TEST(CastRects, ShiftedByTheHostOrigin) {
  CastHost host;
  LXCAST* c = host.make();
  CastHost::answers.origin_x = 100;
  CastHost::answers.origin_y = -20;
  // The area is relative to the host's origin: 1 + 100 = 101 for Left and 4 - 20 = -16 for Bottom.
  // Asking for it clears Repaint, which asking for the bounds does not.
  c->UpdateArea = {1, 2, 3, 4};
  c->Repaint = 1;
  LXRECT r{};
  c->lpVtbl->GetBoundsRect(c, &r);
  EXPECT_EQ(r.Left, 100);
  EXPECT_EQ(r.Top, -20);
  EXPECT_EQ(r.Right, 150);
  EXPECT_EQ(r.Bottom, 30);
  EXPECT_NE(c->Repaint, 0);
  c->lpVtbl->GetUpdateRect(c, &r);
  EXPECT_EQ(r.Left, 101);
  EXPECT_EQ(r.Bottom, -16);
  EXPECT_EQ(c->Repaint, 0);
  EXPECT_EQ(host.codes(), (std::vector<int32_t>{10070, 10070}));
}

// The host's member object: answers one code object for every message.
struct Member {
  // Must stay the first field: code_for gets a pointer to it and casts that back to the whole
  // Member.
  LXEVENTMEMBER base{&Member::code_for};
  TCodeObject* code = nullptr;
  int asked = 0;
  static TCodeObject* ZENCALL code_for(LXEVENTMEMBER* self, const LXMESSAGE*) {
    auto* m = reinterpret_cast<Member*>(self);
    ++m->asked;
    return m->code;
  }
};

class CastEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    c = host.make();
    ASSERT_NE(c, nullptr);
    // An empty program whose owner is 77, a value that can be looked for after the cast has run
    // it.
    CreateParseModule(77, "begin end.", &member.code, CastHost::kMovie, CastHost::kScore);
    CastHost::answers.member = &member.base;
  }
  // After NoCodeIsNotHandled this is a second call on the same pointer, as that test destroys the
  // code itself.
  void TearDown() override { DestroyCode(&member.code); }
  int32_t handle(LXSLOT id, LXSLOT param1 = 0, LXSLOT x = 5, LXSLOT y = 5) {
    const LXMESSAGE m = message(id, param1, x, y);
    return c->lpVtbl->HandleEvent(c, &m);
  }
  CastHost host;
  LXCAST* c = nullptr;
  Member member;
};

TEST_F(CastEvents, ScoreAndMemberAreResolvedOnce) {
  c->lpVtbl->SetEventHandlers(c, "Score!Member");
  // The score found for the part before the bang is the one the member is then asked with, so 55
  // replaces kScore in the second call.
  CastHost::answers.score = 55;
  handle(LXMSG_KEYDOWN, 65);
  ASSERT_EQ(host.codes(), (std::vector<int32_t>{10048, 10047}));
  EXPECT_EQ(CastHost::calls[0].text, "Score");
  EXPECT_EQ(CastHost::calls[0].score, CastHost::kScore);
  EXPECT_EQ(CastHost::calls[1].text, "Member");
  EXPECT_EQ(CastHost::calls[1].score, 55);
  EXPECT_EQ(c->EventScore, 55);
  EXPECT_EQ(c->EventMember, &member.base);
  host.forget();
  handle(LXMSG_KEYDOWN, 65);
  EXPECT_TRUE(host.codes().empty());
}

TEST_F(CastEvents, WithoutBangTheMemberIsAskedWithTheCastsScore) {
  c->lpVtbl->SetEventHandlers(c, "Member");
  handle(LXMSG_KEYDOWN, 65);
  ASSERT_EQ(host.codes(), std::vector<int32_t>{10047});
  EXPECT_EQ(CastHost::calls[0].text, "Member");
  EXPECT_EQ(CastHost::calls[0].score, CastHost::kScore);
}

TEST_F(CastEvents, NothingIsAskedWithoutEventHandlers) {
  EXPECT_EQ(handle(LXMSG_KEYDOWN, 65), 0);
  EXPECT_TRUE(host.codes().empty());
  EXPECT_EQ(member.asked, 0);
}

TEST_F(CastEvents, RunsTheMembersCodeAsTheCastAndAnswers) {
  c->lpVtbl->SetEventHandlers(c, "Member");
  // Tab (9) and the arrow keys (37 and 40 are the ends of their range) run the code but are
  // answered 0, so being asked and being handled are separate results. A mouse message outside the
  // cast does not reach the member; 0x020A still counts as one, 0x020B does not.
  const struct {
    LXSLOT id, param1, x;
    int32_t answer;
    int asked;
  } cases[] = {
      {LXMSG_KEYDOWN, 65, 5, 1, 1},      {LXMSG_KEYDOWN, 9, 5, 0, 1},      {LXMSG_KEYDOWN, 37, 5, 0, 1},
      {LXMSG_KEYDOWN, 40, 5, 0, 1},      {LXMSG_KEYDOWN, 41, 5, 1, 1},     {LXMSG_LBUTTONDOWN, 1, 5, 1, 1},
      {LXMSG_LBUTTONDOWN, 1, 90, 0, 0},  {0x020A, 0, 90, 0, 0},            {0x020B, 0, 90, 1, 1},
  };
  for (const auto& t : cases) {
    member.asked = 0;
    EXPECT_EQ(handle(t.id, t.param1, t.x), t.answer) << t.id << " " << t.param1;
    EXPECT_EQ(member.asked, t.asked) << t.id << " " << t.param1;
    int32_t owner = 0;
    // Puts in 77 and reads back the owner it replaced, so a cast's owner left behind by the run
    // would show here.
    ChangeCodeOwner(member.code, 77, &owner);
    EXPECT_EQ(owner, 77);  // the code's own owner is back after the run
  }
}

TEST_F(CastEvents, NoCodeIsNotHandled) {
  c->lpVtbl->SetEventHandlers(c, "Member");
  DestroyCode(&member.code);
  EXPECT_EQ(handle(LXMSG_KEYDOWN, 65), 0);
  EXPECT_EQ(member.asked, 1);
}

TEST_F(CastEvents, StopForgetsTheResolvedMember) {
  c->lpVtbl->SetEventHandlers(c, "Score!Member");
  CastHost::answers.score = 55;
  const LXMESSAGE start = message(LXMSG_START);
  c->lpVtbl->PlayMessage(c, &start);
  EXPECT_NE(c->Playing, 0);
  EXPECT_EQ(c->EventMember, &member.base);
  const LXMESSAGE stop = message(LXMSG_STOP);
  // Stop asks both questions again, as the four codes below show, so the member becomes null
  // because the host now answers null.
  CastHost::answers.member = nullptr;
  c->lpVtbl->PlayMessage(c, &stop);
  EXPECT_EQ(c->Playing, 0);
  EXPECT_EQ(c->EventMember, nullptr);
  EXPECT_EQ(host.codes(), (std::vector<int32_t>{10048, 10047, 10048, 10047}));
}

}  // namespace
