#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lookup/cycle.h"
#include "lookup/lookup_text.h"
#include "server_state.h"

using namespace lxserver;

namespace {

struct DllCall {
  WindowId window;
  std::int32_t kind, x, y;
  bool changed;
};

class FakeDesktop : public Desktop {
 public:
  Point cursor_pos() override { return cursor; }
  bool ctrl_down() override { return ctrl; }
  WindowId window_from_point(Point p) override {
    return static_cast<WindowId>(0x1000 + (p.x & 0xFFF) * 16 + (p.y & 0xF));
  }
  WindowId foreground_window() override { return foreground; }
  WindowId top_level_of(WindowId w) override {
    auto it = tops.find(w);
    return it == tops.end() ? w : it->second;
  }
  void bring_to_foreground(WindowId w) override {
    brought.push_back(w);
    foreground = w;
  }

  Point cursor;
  bool ctrl = false;
  WindowId foreground = 0x900;
  std::map<WindowId, WindowId> tops;  // missing: the window is its own top
  std::vector<WindowId> brought;
};

class FakeDll : public HookLibrary {
 public:
  std::int32_t add_plugins() override {
    ++added;
    return add_result;
  }
  void remove_plugins() override { ++removed; }
  void hook_keyboard() override { ++hooked; }
  void unhook_keyboard() override { ++unhooked; }
  bool handle_app(WindowId window, std::int32_t kind, std::int32_t x, std::int32_t y,
                  bool changed) override {
    calls.push_back({window, kind, x, y, changed});
    return answer;
  }
  std::string info() override { return info_text; }

  std::vector<DllCall> calls;
  bool answer = true;
  std::string info_text = "INFO";
  std::int32_t add_result = 0;
  int added = 0, removed = 0, hooked = 0, unhooked = 0;
};

// Shared with the test, so it outlives the hub the server releases.
struct HubRecord {
  std::vector<std::string> posts;
  bool close = false;
  std::int32_t clients = 0;
  bool fail_post = false, fail_close = false, fail_count = false, fail_register = false;
  bool registered = false, revoked = false, destroyed = false;
  int close_asked = 0;
};

class FakeHub : public Hub {
 public:
  explicit FakeHub(HubRecord& r) : r_(r) {}
  ~FakeHub() override { r_.destroyed = true; }
  void register_active() override {
    if (r_.fail_register) throw ServerError("register failed");
    r_.registered = true;
  }
  void post_info(const std::string& text) override {
    if (r_.fail_post) throw ServerError("post failed");
    r_.posts.push_back(text);
  }
  std::int32_t client_count() override {
    if (r_.fail_count) throw ServerError("count failed");
    return r_.clients;
  }
  bool close_requested() override {
    ++r_.close_asked;
    if (r_.fail_close) throw ServerError("close failed");
    return r_.close;
  }
  void revoke() noexcept override { r_.revoked = true; }

 private:
  HubRecord& r_;
};

class FakeSystem : public System {
 public:
  explicit FakeSystem(HubRecord& r) : r_(r) {}
  std::unique_ptr<Hub> create_hub() override {
    if (fail_create) throw ServerError("Class not registered");
    return std::make_unique<FakeHub>(r_);
  }
  std::optional<std::string> read_about_link() override { return about; }
  std::string describe_failure(std::int32_t code) override {
    return "failure " + std::to_string(code);
  }
  bool fail_create = false;
  std::optional<std::string> about = std::string("http://example.invalid/about");

 private:
  HubRecord& r_;
};

class FakeForm : public Form {
 public:
  void set_watch_timer(bool enabled) override { watch_enabled = enabled; }
  void add_tray_icon() override { ++tray_added; }
  void remove_tray_icon() override { ++tray_removed; }
  void destroy() override { ++destroyed; }
  void report_error(const std::string& message) override {
    reports.push_back(message);
    if (during_box) during_box();
  }
  bool ask_yes_no(const std::string& question) override {
    questions.push_back(question);
    if (during_box) during_box();
    return yes;
  }

  bool watch_enabled = false;
  int tray_added = 0, tray_removed = 0, destroyed = 0;
  std::vector<std::string> reports, questions;
  bool yes = false;
  std::function<void()> during_box;  // what the box's message loop delivers
};

class Cycle : public ::testing::Test {
 protected:
  void start() { on_form_create(state_, ports_); }
  void tick() { on_watch_timer(state_, ports_); }
  void rest_at(Point p, int ticks = 2) {
    desktop_.cursor = p;
    for (int i = 0; i < ticks; ++i) tick();
  }
  void hot_key() { on_hot_key(state_, ports_); }

  HubRecord hub_;
  FakeDesktop desktop_;
  FakeDll dll_;
  FakeSystem system_{hub_};
  FakeForm form_;
  Ports ports_{desktop_, dll_, system_, form_};
  ServerState state_;
};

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
  for (int i = 1; i <= 5; ++i) {
    desktop_.cursor = {i * 10, i * 10};
    tick();
  }
  EXPECT_TRUE(dll_.calls.empty());
}

TEST_F(Cycle, UnansweredPlaceIsNotAskedAgain) {
  start();
  dll_.answer = false;
  rest_at({7, 8}, 6);
  EXPECT_EQ(dll_.calls.size(), 2u);  // origin at the first tick, then (7, 8) once
  EXPECT_TRUE(hub_.posts.empty());
  EXPECT_EQ(state_.last_lookup_pos, (Point{7, 8}));
  EXPECT_EQ(state_.last_kind, 1);
}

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
  EXPECT_EQ(state_.prev_pos, prev);
  EXPECT_EQ(state_.last_lookup_pos, last);
  EXPECT_EQ(state_.last_window, 0x777u);
}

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
  EXPECT_EQ(desktop_.brought, std::vector<WindowId>{0x400});
  EXPECT_TRUE(state_.hot_key_looks_up);

  hot_key();  // looks up again, in the window now in front
  EXPECT_EQ(dll_.calls.size(), 2u);
  EXPECT_EQ(dll_.calls[1].window, 0x400u);
}

TEST_F(Cycle, HotKeyInTheLastWindowLooksUpAgain) {
  start();
  desktop_.foreground = 0x500;
  hot_key();
  hot_key();  // 0x500 is still in front: look up rather than switch
  EXPECT_EQ(dll_.calls.size(), 2u);
  EXPECT_TRUE(desktop_.brought.empty());
}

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
  desktop_.tops[0x500] = 0;  // closed meanwhile
  desktop_.foreground = 0x600;
  hot_key();
  EXPECT_EQ(dll_.calls.size(), 2u);
  EXPECT_TRUE(desktop_.brought.empty());
}

TEST_F(Cycle, HotKeyNotificationEnablesTheTimer) {
  EXPECT_TRUE(on_copy_data(9999));
  EXPECT_FALSE(on_copy_data(0));
  EXPECT_FALSE(on_copy_data(9998));
  start();
  EXPECT_TRUE(on_hot_key_timer(state_, ports_));
  EXPECT_EQ(dll_.calls.size(), 1u);
  EXPECT_EQ(dll_.calls[0].kind, 4);
}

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

TEST_F(Cycle, CloseQuestionTexts) {
  ServerState s;
  s.many_books_text = "Noch %1 und %1";
  EXPECT_EQ(close_question(s, 12), "Noch 12 und %1");
  s.many_books_text = "Mehrere Lexitip-B\xFC" "cher sind noch aktiv. Trotzdem schlie\xDF" "en?";
  EXPECT_EQ(close_question(s, 4), s.many_books_text);
}

TEST_F(Cycle, FailingClientCountRefusesTheClose) {
  start();
  hub_.fail_count = true;
  on_close(state_, ports_);
  EXPECT_EQ(form_.reports, std::vector<std::string>{"count failed"});
  EXPECT_EQ(form_.destroyed, 0);
  EXPECT_NE(state_.hub, nullptr);
}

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

TEST_F(Cycle, FailingCloseRequestedIsReportedAtEveryTick) {
  start();
  hub_.fail_close = true;
  tick();
  tick();
  tick();
  EXPECT_EQ(form_.reports.size(), 3u);
  EXPECT_TRUE(dll_.calls.empty());
}

TEST_F(Cycle, TimersWaitWhileABoxIsUp) {
  start();
  hub_.fail_post = true;
  int nested_ticks = 0;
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

TEST_F(Cycle, OtherKindsDoNothing) {
  start();
  for (int kind : {0, 6, -1, 1000}) do_lookup(state_, ports_, kind);
  EXPECT_TRUE(dll_.calls.empty());
  EXPECT_EQ(state_.last_kind, 0);
}
