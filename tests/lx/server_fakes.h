// Doubles of the server's ports and a fixture that wires them to one
// server state, for the tests of the portable server code.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lookup/cycle.h"
#include "lookup/ports.h"
#include "server_state.h"

namespace lxserver_fakes {

using namespace lxserver;


// Arguments of one handle_app call, kept so that tests can check what the server passed to the
// library.
struct DllCall {
  WindowId window;
  std::int32_t kind, x, y;
  bool changed;
};

// Desktop with a cursor, Ctrl key and foreground window that the test sets directly.
class FakeDesktop : public Desktop {
 public:
  Point cursor_pos() override { return cursor; }
  bool ctrl_down() override { return ctrl; }
  // Derives a distinct id from the point, so moving the cursor changes the window. Point 3,5 gives
  // 0x1000 + 3 * 16 + 5 = 0x1035. Only the low 12 bits of x and the low 4 bits of y count, so
  // points 16 apart in y share a window. The ids start at 0x1000, clear of the default foreground
  // 0x900.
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
    // Later reads of the foreground window see the change, as they would on a real desktop.
    foreground = w;
  }

  Point cursor;
  bool ctrl = false;
  WindowId foreground = 0x900;
  std::map<WindowId, WindowId> tops;  // missing: the window is its own top
  std::vector<WindowId> brought;
};

// Hook library that counts the plug-in and keyboard calls and gives one preset answer to each
// lookup, whatever its arguments.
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
  // Holds only texts that were accepted; a post that throws leaves no entry.
  std::vector<std::string> posts;
  bool close = false;
  std::int32_t clients = 0;
  // Each flag makes the matching hub call throw a ServerError until the test clears it.
  bool fail_post = false, fail_close = false, fail_count = false, fail_register = false;
  bool registered = false, revoked = false, destroyed = false;
  // Counts the requests that throw as well as those that return.
  int close_asked = 0;
};

// Keeps no state of its own: everything goes to the record, which the test can still read after
// the server has destroyed the hub.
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
  // Each hub made here writes to the same record, so a second hub adds to the first one's entries.
  std::unique_ptr<Hub> create_hub() override {
    if (fail_create) throw ServerError("Class not registered");
    return std::make_unique<FakeHub>(r_);
  }
  std::optional<std::string> read_about_link() override { return about; }
  std::string describe_failure(std::int32_t code) override {
    return "failure " + std::to_string(code);
  }
  bool open_document(const std::string& link) override {
    // Noted before the result is given, so a failed opening still shows which link was tried.
    opened.push_back(link);
    return open_succeeds;
  }
  bool fail_create = false;
  bool open_succeeds = true;
  std::vector<std::string> opened;
  // An empty optional stands for a link that couldn't be read.
  std::optional<std::string> about = std::string("http://example.invalid/about");

 private:
  HubRecord& r_;
};

// Form that records what the server asks of it and can run test code while a message box would be
// open.
class FakeForm : public Form {
 public:
  void set_watch_timer(bool enabled) override { watch_enabled = enabled; }
  void set_watch_interval(std::uint32_t ms) override { watch_interval = ms; }
  void add_tray_icon() override { ++tray_added; }
  void remove_tray_icon() override { ++tray_removed; }
  void destroy() override { ++destroyed; }
  void report_error(const std::string& message) override {
    reports.push_back(message);
    // Runs after the message is recorded and before the call returns, so a test can re-enter the
    // server at the point where a real box would still be open.
    if (during_box) during_box();
  }
  bool ask_yes_no(const std::string& question) override {
    questions.push_back(question);
    if (during_box) during_box();
    // Read after during_box has run, so that callback can still change the answer.
    return yes;
  }

  bool watch_enabled = false;
  std::uint32_t watch_interval = 0;  // 0: never set
  int tray_added = 0, tray_removed = 0, destroyed = 0;
  std::vector<std::string> reports, questions;
  bool yes = false;
  std::function<void()> during_box;  // what the box's message loop delivers
};

// Wires the doubles to one server state and offers the form's events as short calls.
class ServerFixture : public ::testing::Test {
 protected:
  void start() { on_form_create(state_, ports_); }
  void tick() { on_watch_timer(state_, ports_); }
  // Puts the cursor at one point and lets the watch timer fire there, twice by default, so the
  // server sees it unmoved from one tick to the next.
  void rest_at(Point p, int ticks = 2) {
    desktop_.cursor = p;
    for (int i = 0; i < ticks; ++i) tick();
  }
  void hot_key() { on_hot_key(state_, ports_); }

  // Declared before the system double that refers to it, and destroyed after the state: a hub's
  // destructor still writes here.
  HubRecord hub_;
  FakeDesktop desktop_;
  FakeDll dll_;
  FakeSystem system_{hub_};
  FakeForm form_;
  Ports ports_{desktop_, dll_, system_, form_};
  ServerState state_;
};

}  // namespace lxserver_fakes
