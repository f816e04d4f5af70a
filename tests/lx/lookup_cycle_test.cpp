/*
 * Runs the server's lookup cycle on fakes of the hub, the plug-in library, the desktop and the
 * form. A test calls start, sets the fakes' values, and then drives the cycle with tick for the
 * watch timer, rest_at for a resting pointer or hot_key for the hot key. It checks the recorded
 * plug-in calls, hub posts and reports, and also the ServerState fields that carry the last place,
 * kind and window from one lookup to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookup/cycle.h"
#include "lookup/lookup_text.h"
#include "server_fakes.h"
#include "server_state.h"

using namespace lxserver;
using namespace lxserver_fakes;

namespace {

// The kinds used below are 1 for a resting pointer, 2 for the same with Ctrl, 4 for the hot key
// and 5 for Ctrl after the hot key. The kind decides the MSG type in the post.
class Cycle : public ServerFixture {};

}  // namespace

TEST_F(Cycle, FormCreateSetsEverythingUp) {
  start();
  EXPECT_TRUE(form_.watch_enabled);
  EXPECT_TRUE(hub_.registered);
  EXPECT_EQ(dll_.added, 1);
  EXPECT_EQ(dll_.hooked, 1);
  EXPECT_TRUE(state_.hot_key_looks_up);
  EXPECT_EQ(state_.about_link, "http://example.invalid/about");
  EXPECT_TRUE(form_.reports.empty());
}

// The watch timer is enabled even so, but without a hub its ticks look nothing up.
TEST_F(Cycle, MissingHubIsReportedAndTheServerIdles) {
  system_.fail_create = true;
  start();
  ASSERT_EQ(form_.reports, std::vector<std::string>{"Class not registered"});
  EXPECT_EQ(dll_.added, 0);
  EXPECT_EQ(dll_.hooked, 0);
  EXPECT_TRUE(form_.watch_enabled);
  rest_at({10, 10}, 4);
  EXPECT_TRUE(dll_.calls.empty());
  EXPECT_EQ(form_.tray_added, 0);
  on_close(state_, ports_);  // the close query refuses without a hub
  EXPECT_EQ(form_.destroyed, 0);
}

// A registration error ends the setup before the plug-ins are added, yet state_.hub stays set.
TEST_F(Cycle, FailedRegistrationKeepsTheHubButSkipsTheRest) {
  hub_.fail_register = true;
  start();
  EXPECT_EQ(form_.reports, std::vector<std::string>{"register failed"});
  EXPECT_NE(state_.hub, nullptr);
  EXPECT_EQ(dll_.added, 0);
}

TEST_F(Cycle, MissingDefaultPlugInSkipsHookAndAboutLink) {
  dll_.add_result = -5;
  start();
  EXPECT_EQ(form_.reports, std::vector<std::string>{"failure -5"});
  EXPECT_EQ(dll_.hooked, 0);
  EXPECT_EQ(state_.about_link, "");
  rest_at({30, 40});  // mouse lookups still work
  EXPECT_FALSE(hub_.posts.empty());
}

// The cursor is at (50, 60), but the lookup goes to (0, 0); the tick only stores the cursor's
// place in prev_pos for the next one to compare with.
TEST_F(Cycle, FirstTickLooksUpAtTheOrigin) {
  start();
  desktop_.cursor = {50, 60};
  tick();
  ASSERT_EQ(dll_.calls.size(), 1u);
  EXPECT_EQ(dll_.calls[0].window, desktop_.window_from_point({0, 0}));
  EXPECT_EQ(dll_.calls[0].kind, 1);
  EXPECT_EQ(dll_.calls[0].x, 0);
  EXPECT_EQ(dll_.calls[0].y, 0);
  EXPECT_TRUE(dll_.calls[0].changed);
  EXPECT_EQ(hub_.posts,
            std::vector<std::string>{"INFO<MOUSEPOS x=\"0\" y=\"0\"/><MSG type=\"MOUSEMOVE\"/>"});
  EXPECT_EQ(state_.prev_pos, (Point{50, 60}));
  EXPECT_EQ(form_.tray_added, 1);
}

// A place is looked up once two ticks in a row find the pointer there. The tick after the move
// only notes (120, 45), the next one looks it up, and the other four find it done.
TEST_F(Cycle, RestingPointerGivesOneLookup) {
  start();
  tick();  // the first tick's lookup at the origin
  dll_.calls.clear();
  hub_.posts.clear();
  desktop_.cursor = {120, 45};
  tick();  // moved here: nothing yet
  EXPECT_TRUE(dll_.calls.empty());
  for (int i = 0; i < 5; ++i) tick();
  ASSERT_EQ(dll_.calls.size(), 1u);
  EXPECT_EQ(dll_.calls[0].window, desktop_.window_from_point({120, 45}));
  // The flag tells of a new kind, not of a new place: the lookup at the origin was of kind 1 too.
  EXPECT_FALSE(dll_.calls[0].changed);
  EXPECT_EQ(hub_.posts, std::vector<std::string>{
                            "INFO<MOUSEPOS x=\"120\" y=\"45\"/><MSG type=\"MOUSEMOVE\"/>"});
  EXPECT_EQ(state_.last_window, desktop_.window_from_point({120, 45}));
  EXPECT_EQ(form_.tray_added, 1);  // only the first tick adds it
}

TEST_F(Cycle, MovingPointerIsNotLookedUp) {
  start();
  tick();
  dll_.calls.clear();
  // Every tick finds the pointer somewhere else than the one before, so it never counts as
  // resting.
  for (int i = 1; i <= 5; ++i) {
    desktop_.cursor = {i * 10, i * 10};
    tick();
  }
  EXPECT_TRUE(dll_.calls.empty());
}

// The place and kind are remembered even when the plug-in has no answer; otherwise each tick would
// ask again.
TEST_F(Cycle, UnansweredPlaceIsNotAskedAgain) {
  start();
  dll_.answer = false;
  rest_at({7, 8}, 6);
  EXPECT_EQ(dll_.calls.size(), 2u);  // origin at the first tick, then (7, 8) once
  EXPECT_TRUE(hub_.posts.empty());
  EXPECT_EQ(state_.last_lookup_pos, (Point{7, 8}));
  EXPECT_EQ(state_.last_kind, 1);
}

// Pressing Ctrl turns kind 1 into 2 and releasing it turns it back, and each change gives a lookup
// without any movement. The third tick changes nothing, so there are two calls.
TEST_F(Cycle, CtrlChangesTheKindAtTheSamePlace) {
  start();
  rest_at({100, 200}, 3);
  dll_.calls.clear();
  hub_.posts.clear();
  desktop_.ctrl = true;
  tick();
  desktop_.ctrl = false;
  tick();
  tick();
  ASSERT_EQ(dll_.calls.size(), 2u);
  EXPECT_EQ(dll_.calls[0].kind, 2);
  EXPECT_TRUE(dll_.calls[0].changed);
  EXPECT_EQ(dll_.calls[0].x, 100);
  EXPECT_EQ(dll_.calls[1].kind, 1);
  EXPECT_TRUE(dll_.calls[1].changed);
  EXPECT_EQ(hub_.posts[0],
            "INFO<MOUSEPOS x=\"100\" y=\"200\"/><MSG type=\"MOUSEMOVECTRL\"/>");
}

// Screens left of or above the primary one have negative coordinates, so the sign must survive
// both in the call and in the post.
TEST_F(Cycle, NegativeCoordinates) {
  start();
  rest_at({-1280, -20});
  ASSERT_FALSE(hub_.posts.empty());
  EXPECT_EQ(hub_.posts.back(),
            "INFO<MOUSEPOS x=\"-1280\" y=\"-20\"/><MSG type=\"MOUSEMOVE\"/>");
  EXPECT_EQ(dll_.calls.back().x, -1280);
}

TEST_F(Cycle, HotKeyLooksUpTheForegroundWindowWithoutPosition) {
  start();
  rest_at({5, 5});
  const Point prev = state_.prev_pos, last = state_.last_lookup_pos;
  dll_.calls.clear();
  hub_.posts.clear();
  desktop_.foreground = 0x777;
  hot_key();
  ASSERT_EQ(dll_.calls.size(), 1u);
  EXPECT_EQ(dll_.calls[0].window, 0x777u);
  EXPECT_EQ(dll_.calls[0].kind, 4);
  EXPECT_EQ(dll_.calls[0].x, 0);
  EXPECT_EQ(dll_.calls[0].y, 0);
  EXPECT_TRUE(dll_.calls[0].changed);
  EXPECT_EQ(hub_.posts, std::vector<std::string>{"INFO<MSG type=\"HOTKEY\"/>"});
  // The hot key leaves both pointer positions alone, so the next tick does not take the pointer
  // for moved; only the last window is replaced.
  EXPECT_EQ(state_.prev_pos, prev);
  EXPECT_EQ(state_.last_lookup_pos, last);
  EXPECT_EQ(state_.last_window, 0x777u);
}

// Ctrl turns 4 into 5 and its release turns 5 back into 4, each with one lookup in the foreground
// window. The last two ticks fall back to the pointer's kind at a place already looked up and add
// nothing.
TEST_F(Cycle, CtrlAfterAHotKeyLooksUpTheForegroundAgain) {
  start();
  rest_at({5, 5});
  hot_key();
  dll_.calls.clear();
  hub_.posts.clear();
  desktop_.ctrl = true;
  tick();
  desktop_.ctrl = false;
  tick();
  tick();
  tick();
  ASSERT_EQ(dll_.calls.size(), 2u);
  EXPECT_EQ(dll_.calls[0].kind, 5);
  EXPECT_EQ(dll_.calls[0].window, desktop_.foreground);
  EXPECT_EQ(dll_.calls[1].kind, 4);
  EXPECT_EQ(hub_.posts, (std::vector<std::string>{"INFO<MSG type=\"HOTKEYCTRL\"/>",
                                                  "INFO<MSG type=\"HOTKEY\"/>"}));
}

// Only the first tick gives 5. With Ctrl still held the kind after 5 is 2, and the pointer's place
// has been looked up already.
TEST_F(Cycle, HeldCtrlAfterHotKeyDoesNotRepeat) {
  start();
  rest_at({5, 5});
  hot_key();
  dll_.calls.clear();
  desktop_.ctrl = true;
  for (int i = 0; i < 4; ++i) tick();
  ASSERT_EQ(dll_.calls.size(), 1u);
  EXPECT_EQ(dll_.calls[0].kind, 5);
}

// Ctrl alone decides between 1 and 2, except that 4 with Ctrl gives 5 and 5 without it gives 4.
TEST_F(Cycle, WatchKindTable) {
  const struct {
    std::int32_t last;
    bool ctrl;
    std::int32_t kind;
  } cases[] = {{0, false, 1}, {1, false, 1}, {2, false, 1}, {4, false, 1}, {5, false, 4},
               {0, true, 2},  {1, true, 2},  {2, true, 2},  {4, true, 5},  {5, true, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(watch_kind(c.last, c.ctrl), c.kind) << c.last << " " << c.ctrl;
}

TEST_F(Cycle, HotKeyAlternatesBetweenLookupAndReturning) {
  start();
  desktop_.foreground = 0x500;
  desktop_.tops[0x500] = 0x400;  // the looked-up window is a child of 0x400
  hot_key();
  EXPECT_EQ(dll_.calls.size(), 1u);
  EXPECT_FALSE(state_.hot_key_looks_up);

  desktop_.foreground = 0x600;  // the book came to the front
  hot_key();
  EXPECT_EQ(dll_.calls.size(), 1u);
  // The top-level window 0x400 is brought to the front, not the child 0x500 that was looked up.
  EXPECT_EQ(desktop_.brought, std::vector<WindowId>{0x400});
  EXPECT_TRUE(state_.hot_key_looks_up);

  hot_key();  // looks up again, in the window now in front
  EXPECT_EQ(dll_.calls.size(), 2u);
  EXPECT_EQ(dll_.calls[1].window, 0x400u);
}

// Returning makes sense only from another window, so the foreground is compared with the last one
// before switching.
TEST_F(Cycle, HotKeyInTheLastWindowLooksUpAgain) {
  start();
  desktop_.foreground = 0x500;
  hot_key();
  hot_key();  // 0x500 is still in front: look up rather than switch
  EXPECT_EQ(dll_.calls.size(), 2u);
  EXPECT_TRUE(desktop_.brought.empty());
}

// A lookup without an answer leaves no window to return to, so the second press looks up as well.
TEST_F(Cycle, HotKeyWithoutSuccessfulLookupLooksUp) {
  start();
  dll_.answer = false;
  hot_key();
  desktop_.foreground = 0x600;
  hot_key();
  EXPECT_EQ(dll_.calls.size(), 2u);
  EXPECT_TRUE(desktop_.brought.empty());
}

TEST_F(Cycle, HotKeyWhenTheLastWindowIsGoneLooksUp) {
  start();
  desktop_.foreground = 0x500;
  hot_key();
  // A top-level window of 0 stands for a window that no longer exists.
  desktop_.tops[0x500] = 0;  // closed meanwhile
  desktop_.foreground = 0x600;
  hot_key();
  EXPECT_EQ(dll_.calls.size(), 2u);
  EXPECT_TRUE(desktop_.brought.empty());
}

// 9999 is the id that the keyboard hook sends for its Shift gesture. The lookup itself is made by
// on_hot_key_timer, not on receipt of the message.
TEST_F(Cycle, HotKeyNotificationEnablesTheTimer) {
  EXPECT_TRUE(on_copy_data(9999));
  EXPECT_FALSE(on_copy_data(0));
  EXPECT_FALSE(on_copy_data(9998));
  start();
  EXPECT_TRUE(on_hot_key_timer(state_, ports_));
  EXPECT_EQ(dll_.calls.size(), 1u);
  EXPECT_EQ(dll_.calls[0].kind, 4);
}

// With no clients no question is asked, and the tick that finds the request closes the server
// instead of looking anything up.
TEST_F(Cycle, CloseRequestClosesWhenNoBookIsConnected) {
  start();
  hub_.close = true;
  tick();
  EXPECT_EQ(form_.destroyed, 1);
  EXPECT_TRUE(hub_.revoked);
  EXPECT_TRUE(hub_.destroyed);
  EXPECT_FALSE(form_.watch_enabled);
  EXPECT_TRUE(dll_.calls.empty());
  EXPECT_TRUE(form_.questions.empty());
}

// A refusal does not withdraw the request, so the next tick asks again with the current count:
// first the text for one book, then the one for 3. Only the yes at the third tick closes.
TEST_F(Cycle, CloseRequestAsksWhenBooksAreConnected) {
  start();
  hub_.close = true;
  hub_.clients = 1;
  tick();
  hub_.clients = 3;
  tick();
  EXPECT_EQ(form_.destroyed, 0);
  EXPECT_EQ(form_.questions,
            (std::vector<std::string>{"There is still one Lexitip book running. Close anyway?",
                                      "There are still 3 Lexitip books running. Close anyway?"}));
  EXPECT_NE(state_.hub, nullptr);
  form_.yes = true;
  tick();
  EXPECT_EQ(form_.destroyed, 1);
  EXPECT_EQ(state_.hub, nullptr);
}

// Only the first %1 is replaced, a text without one is used as it is, and a count of 1 takes the
// singular text.
TEST_F(Cycle, CloseQuestionTexts) {
  ServerState s;
  ServerTexts texts;
  s.texts = &texts;
  texts.many_books = "Noch %1 und %1";
  EXPECT_EQ(close_question(s, 12), "Noch 12 und %1");
  s.texts = &texts_for_language(0x0407);  // German: no placeholder
  EXPECT_EQ(close_question(s, 4), s.texts->many_books);
  s.texts = &texts_for_language(0x0406);
  EXPECT_EQ(close_question(s, 3), "Der kører stadig 3 Lexitip bøger. Luk alligevel?");
  EXPECT_EQ(close_question(s, 1), "Der kører stadig én Lexitip bog. Luk alligevel?");
}

// When the count cannot be had the server stays open, since books might still be connected.
TEST_F(Cycle, FailingClientCountRefusesTheClose) {
  start();
  hub_.fail_count = true;
  on_close(state_, ports_);
  EXPECT_EQ(form_.reports, std::vector<std::string>{"count failed"});
  EXPECT_EQ(form_.destroyed, 0);
  EXPECT_NE(state_.hub, nullptr);
}

// The place is stored although the post failed, so each place is reported once and not at every
// tick.
TEST_F(Cycle, FailingPostIsReportedAndTheTimerGoesOn) {
  start();
  hub_.fail_post = true;
  rest_at({30, 30}, 4);
  // The origin at the first tick and (30, 30) later: each failure reported.
  EXPECT_EQ(form_.reports, (std::vector<std::string>{"post failed", "post failed"}));
  EXPECT_TRUE(form_.watch_enabled);
  EXPECT_EQ(state_.last_lookup_pos, (Point{30, 30}));
  EXPECT_EQ(state_.prev_pos, (Point{30, 30}));
  hub_.fail_post = false;
  rest_at({31, 30});
  EXPECT_EQ(hub_.posts.size(), 1u);
}

// The hub is asked about closing before any lookup, so an error there also keeps the tick from
// looking up.
TEST_F(Cycle, FailingCloseRequestedIsReportedAtEveryTick) {
  start();
  hub_.fail_close = true;
  tick();
  tick();
  tick();
  EXPECT_EQ(form_.reports.size(), 3u);
  EXPECT_TRUE(dll_.calls.empty());
}

// Ticks that arrive while a box is up must return at once, or the failing post would open box upon
// box. close_asked stays at 1 because only the outer tick got as far as asking the hub.
TEST_F(Cycle, TimersWaitWhileABoxIsUp) {
  start();
  hub_.fail_post = true;
  int nested_ticks = 0;
  // Starts as true, so the false checked below must come from the call made during the box.
  bool hot_key_ran = true;
  form_.during_box = [&] {
    // The box's message loop delivers the timers meanwhile.
    ++nested_ticks;
    tick();
    tick();
    hot_key_ran = on_hot_key_timer(state_, ports_);
    hot_key();
  };
  tick();
  EXPECT_EQ(nested_ticks, 1);
  EXPECT_EQ(form_.reports.size(), 1u);  // no box on top of the box
  EXPECT_EQ(hub_.close_asked, 1);
  EXPECT_FALSE(hot_key_ran);  // the hot-key action waits for the box
  EXPECT_FALSE(state_.modal);
}

// The switch to returning depends on the plug-in's answer, not on whether the hub took the post.
TEST_F(Cycle, FailingHotKeyPostStillAlternates) {
  start();
  hub_.fail_post = true;
  hot_key();
  EXPECT_EQ(form_.reports.size(), 1u);
  EXPECT_FALSE(state_.hot_key_looks_up);
  EXPECT_EQ(state_.last_kind, 4);
}

TEST_F(Cycle, QueryEndSessionReleasesTheHub) {
  start();
  EXPECT_TRUE(on_query_end_session(state_, ports_));
  EXPECT_TRUE(hub_.revoked);
  EXPECT_EQ(state_.hub, nullptr);
  EXPECT_FALSE(form_.watch_enabled);
  // A tick that still comes after the release finds no hub and does nothing.
  tick();
  EXPECT_TRUE(dll_.calls.empty());
  EXPECT_TRUE(on_query_end_session(state_, ports_));  // again: nothing to release
}

TEST_F(Cycle, FormDestroyUnhooksAndRemovesPlugIns) {
  start();
  on_form_destroy(state_, ports_);
  EXPECT_EQ(dll_.unhooked, 1);
  EXPECT_EQ(dll_.removed, 1);
  EXPECT_EQ(form_.tray_removed, 1);
}

// An unknown kind must leave last_kind at its starting 0 too, since later ticks derive their kind
// from it.
TEST_F(Cycle, OtherKindsDoNothing) {
  start();
  for (int kind : {0, 6, -1, 1000}) do_lookup(state_, ports_, kind);
  EXPECT_TRUE(dll_.calls.empty());
  EXPECT_EQ(state_.last_kind, 0);
}
