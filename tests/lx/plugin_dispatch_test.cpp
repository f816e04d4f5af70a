/*
 * Runs the plug-in dispatcher against in-memory plug-ins, without COM or a registry. add_plugins
 * reads the identifiers from the fake environment and creates the plug-ins in that order, with the
 * default last; handle_app then asks them in turn until one answers. The answer's texts are kept
 * in the dispatch state, and its change key decides whether the call reports something new. The
 * fakes write calls, lifetimes and begin/end counts to one shared World, which the tests inspect.
 * The last fixture, built outside Windows, sends the same lookups through the library's exports,
 * whose process-wide state it must put back afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "copydata_window.h"
#include "library.h"
#include "lxserverdll.h"
#include "plugins/dispatch.h"

namespace plugins = lxserverdll::plugins;

namespace {

// One handle_app call as a fake plug-in received it. The name is a copy, so the record stays valid
// after the plug-in is destroyed.
struct Call {
  std::string plugin;
  std::uint32_t window;
  std::int32_t kind, x, y;
};

// What a fake plug-in does when asked: answer (with texts), decline, or throw.
using Behaviour = std::function<bool(std::uint32_t window, plugins::Texts&)>;

// Captures the texts by value, because the returned function is stored and called long after these
// parameters are gone.
Behaviour answers(std::string ident1, std::string word, std::string ident3, std::string info) {
  return [=](std::uint32_t, plugins::Texts& t) {
    t = {ident1, word, ident3, info};
    return true;
  };
}
Behaviour declines() {
  return [](std::uint32_t, plugins::Texts&) { return false; };
}
Behaviour raises() {
  return [](std::uint32_t, plugins::Texts& t) -> bool {
    // Written before the throw, so a test can notice if a failed plug-in's partial text gets into
    // the kept texts.
    t.info = "half-written";
    throw plugins::PlugInError(1, "plug-in failed");
  };
}

// Record shared by reference between the environment and its plug-ins. It must outlive both, since
// even a plug-in's destructor writes to it.
struct World {
  std::vector<Call> calls;
  // Plug-in objects now in existence: up in the constructor, down in the destructor. Tests use it
  // to tell released objects from ones merely let go.
  int alive = 0;
  int begun = 0;
  int ended = 0;
};

class FakePlugIn : public plugins::PlugIn {
 public:
  FakePlugIn(World& world, std::string name, Behaviour behaviour)
      : world_(world), name_(std::move(name)), behaviour_(std::move(behaviour)) {
    ++world_.alive;
  }
  ~FakePlugIn() override { --world_.alive; }
  bool handle_app(std::uint32_t window, std::int32_t kind, std::int32_t x, std::int32_t y,
                  plugins::Texts& texts) override {
    // Recorded before the behaviour runs, so plug-ins that decline or throw are counted too.
    world_.calls.push_back({name_, window, kind, x, y});
    return behaviour_(window, texts);
  }

 private:
  World& world_;
  std::string name_;
  Behaviour behaviour_;
};

// Environment whose list and creatable plug-ins are plain members, which a test may change between
// calls to add_plugins.
class FakeEnvironment : public plugins::Environment {
 public:
  explicit FakeEnvironment(World& world) : world_(world) {}
  void begin() override { ++world_.begun; }
  void end() override { ++world_.ended; }
  // Three cases matter: no outer value means the key can't be opened, an empty vector means a key
  // without values, and an empty inner optional means one unreadable value.
  std::optional<std::vector<std::optional<std::string>>> listed() override { return list; }
  std::unique_ptr<plugins::PlugIn> create(const std::string& prog_id) override {
    // Noted before the lookup, so attempts that fail also appear in the list.
    created.push_back(prog_id);
    auto it = behaviours.find(prog_id);
    // An id without a behaviour fails to create. The code has its top bit set, so it is negative
    // as a signed 32-bit result.
    if (it == behaviours.end())
      throw plugins::PlugInError(static_cast<std::int32_t>(0x800401F3u), "invalid class string");
    return std::make_unique<FakePlugIn>(world_, prog_id, it->second);
  }

  std::optional<std::vector<std::optional<std::string>>> list;
  std::map<std::string, Behaviour> behaviours;
  std::vector<std::string> created;

 private:
  World& world_;
};

class Dispatch : public ::testing::Test {
 protected:
  // Asks for kind 1 at 5,6 and collects in debug_ what the dispatcher sends to its debug sink. The
  // result tells whether something new was reported, not merely whether a plug-in answered.
  bool ask(std::uint32_t window = 0x10, bool changed = false) {
    return plugins::handle_app(state_, window, 1, 5, 6, changed,
                               [this](std::string_view s) { debug_.emplace_back(s); });
  }
  void list(std::vector<std::optional<std::string>> ids) { env_.list = std::move(ids); }

  // Declared first and so destroyed last: plug-ins still held by state_ count themselves out of
  // world_ when they go.
  World world_;
  FakeEnvironment env_{world_};
  plugins::DispatchState state_;
  std::vector<std::string> debug_;
};

}  // namespace

TEST_F(Dispatch, FirstListedAnsweringPlugInWins) {
  list({"A", "B"});
  env_.behaviours = {{"A", answers("a", "word", "x", "info A")},
                     {"B", answers("b", "word", "x", "info B")},
                     {plugins::kDefaultPlugIn, answers("d", "word", "x", "info D")}};
  ASSERT_EQ(plugins::add_plugins(state_, env_), 0);
  EXPECT_EQ(env_.created, (std::vector<std::string>{"A", "B", plugins::kDefaultPlugIn}));
  EXPECT_TRUE(ask(0x44));
  EXPECT_EQ(state_.texts.info, "info A");
  // A single call: B and the default were created but not asked.
  ASSERT_EQ(world_.calls.size(), 1u);
  EXPECT_EQ(world_.calls[0].plugin, "A");
  EXPECT_EQ(world_.calls[0].window, 0x44u);
  EXPECT_EQ(world_.calls[0].kind, 1);
  EXPECT_EQ(world_.calls[0].x, 5);
  EXPECT_EQ(world_.calls[0].y, 6);
}

TEST_F(Dispatch, DefaultAnswersOnlyWhenNoListedOneDid) {
  list({"A", "B"});
  env_.behaviours = {{"A", declines()},
                     {"B", declines()},
                     {plugins::kDefaultPlugIn, answers("d", "word", "", "info D")}};
  plugins::add_plugins(state_, env_);
  EXPECT_TRUE(ask());
  EXPECT_EQ(state_.texts.info, "info D");
  // A and B decline, then the default answers, which makes three calls.
  EXPECT_EQ(world_.calls.size(), 3u);
}

TEST_F(Dispatch, FailingPlugInsArePassedOver) {
  // An identifier that cannot be created, an unreadable value, a plug-in
  // that throws (after scribbling on its texts): the next one is asked.
  list({"missing", std::nullopt, "thrower", "A"});
  env_.behaviours = {{"thrower", raises()},
                     {"A", answers("a", "word", "", "info A")},
                     {plugins::kDefaultPlugIn, declines()}};
  ASSERT_EQ(plugins::add_plugins(state_, env_), 0);
  // The unreadable value leads to no creation attempt, while "missing" is tried and skipped.
  EXPECT_EQ(env_.created,
            (std::vector<std::string>{"missing", "thrower", "A", plugins::kDefaultPlugIn}));
  EXPECT_TRUE(ask());
  EXPECT_EQ(state_.texts.info, "info A");
  // Only "thrower" and "A" were asked; once A has answered, the default isn't needed.
  ASSERT_EQ(world_.calls.size(), 2u);
  EXPECT_EQ(world_.calls[0].plugin, "thrower");
}

TEST_F(Dispatch, MissingDefaultIsReportedAndEarlierPlacesKept) {
  list({"A"});
  env_.behaviours = {{"A", answers("a", "w", "", "info A")}};
  // Unlike a listed plug-in, a default that can't be created gives its error code as the result,
  // but the list built so far stays in use.
  EXPECT_EQ(plugins::add_plugins(state_, env_), static_cast<std::int32_t>(0x800401F3u));
  EXPECT_TRUE(ask());
  EXPECT_EQ(state_.texts.info, "info A");
}

TEST_F(Dispatch, NoKeyLeavesTheListAsItWas) {
  list({"A"});
  env_.behaviours = {{"A", answers("a", "w", "", "info A")},
                     {plugins::kDefaultPlugIn, declines()}};
  plugins::add_plugins(state_, env_);
  env_.list = std::nullopt;  // the key cannot be opened now
  // Cleared so that an attempt made by the second call would be visible.
  env_.created.clear();
  EXPECT_EQ(plugins::add_plugins(state_, env_), 0);
  EXPECT_TRUE(env_.created.empty());
  // A from the first list still answers, so a key that can't be opened did not empty the list.
  EXPECT_TRUE(ask());
}

TEST_F(Dispatch, NoValuesMeansNoListAndNoDefault) {
  // The key exists but holds nothing. This differs from the missing key above, although no plug-in
  // is created in either case.
  list({});
  env_.behaviours = {{plugins::kDefaultPlugIn, answers("d", "w", "", "info D")}};
  EXPECT_EQ(plugins::add_plugins(state_, env_), 0);
  EXPECT_TRUE(env_.created.empty());
  EXPECT_FALSE(ask());
  EXPECT_TRUE(world_.calls.empty());
}

TEST_F(Dispatch, AddTwiceBuildsAFreshListAndRemoveReleasesAll) {
  list({"A"});
  env_.behaviours = {{"A", declines()}, {plugins::kDefaultPlugIn, declines()}};
  plugins::add_plugins(state_, env_);
  // A and the default.
  EXPECT_EQ(world_.alive, 2);
  plugins::add_plugins(state_, env_);
  EXPECT_EQ(world_.alive, 2);  // the first list's objects are gone
  ask();
  EXPECT_EQ(world_.calls.size(), 2u);  // one list asked, not two

  plugins::remove_plugins(state_, &env_);
  EXPECT_EQ(world_.alive, 0);
  EXPECT_FALSE(ask());
  plugins::remove_plugins(state_, &env_);  // no list: harmless
  // Two adds and two removes gave one begin and one end: rebuilding the list doesn't begin again,
  // and removing without a list doesn't end again.
  EXPECT_EQ(world_.begun, 1);
  EXPECT_EQ(world_.ended, 1);
}

TEST_F(Dispatch, AbandonLetsGoWithoutReleasing) {
  list({"A"});
  env_.behaviours = {{"A", declines()}, {plugins::kDefaultPlugIn, declines()}};
  plugins::add_plugins(state_, env_);
  std::vector<plugins::PlugIn*> kept;
  // The raw pointers are collected first, because the state gives no way to reach the objects once
  // they are abandoned.
  for (auto& p : *state_.list) kept.push_back(p.get());
  plugins::abandon_plugins(state_);
  EXPECT_EQ(world_.alive, 2);
  EXPECT_FALSE(state_.list.has_value());
  for (plugins::PlugIn* p : kept) delete p;  // the test owns them now
}

TEST_F(Dispatch, NothingNewIsNotReported) {
  list({"A"});
  // The behaviour below captures word and ident3 by reference, so changing them between calls
  // changes the plug-in's next answer.
  std::string word = "house";
  std::string ident3 = "ctx";
  env_.behaviours = {{"A",
                      [&](std::uint32_t, plugins::Texts& t) {
                        t = {"app", word, ident3, "info " + word};
                        return true;
                      }},
                     {plugins::kDefaultPlugIn, declines()}};
  plugins::add_plugins(state_, env_);

  EXPECT_TRUE(ask());
  EXPECT_FALSE(ask());  // same word, same idents: nothing new
  EXPECT_TRUE(ask(0x10, true));  // unless the trigger changed
  // The key goes from "app house ctx" to "app House ctx", and the comparison is case-sensitive.
  word = "House";
  EXPECT_TRUE(ask());  // case counts
  ident3 = "other";
  EXPECT_TRUE(ask());
  EXPECT_EQ(state_.last_key, "app House other");
  // Five calls gave four messages: the suppressed second call sent nothing to the debug sink.
  EXPECT_EQ(debug_, (std::vector<std::string>{"info house", "info house", "info House",
                                              "info House"}));
}

TEST_F(Dispatch, EmptyWordIsNotReportedButKept) {
  list({"A"});
  std::string word = "tree";
  env_.behaviours = {{"A",
                      [&](std::uint32_t, plugins::Texts& t) {
                        t = {"app", word, "", "info " + word};
                        return true;
                      }},
                     {plugins::kDefaultPlugIn, declines()}};
  plugins::add_plugins(state_, env_);
  EXPECT_TRUE(ask());
  word = "";
  // Even a changed trigger doesn't report an empty word.
  EXPECT_FALSE(ask(0x10, true));
  EXPECT_EQ(state_.texts.info, "info ");  // that call's info is what GetInfo gives
  // The trailing blank comes from the empty ident3: the key joins its three parts even when one is
  // empty.
  EXPECT_EQ(state_.last_key, "app tree ");  // untouched
  word = "tree";
  EXPECT_FALSE(ask());  // still the reported key
}

TEST_F(Dispatch, TextsSurviveAnUnansweredCall) {
  list({"A"});
  bool answer = true;
  env_.behaviours = {{"A",
                      [&](std::uint32_t, plugins::Texts& t) {
                        if (!answer) return false;
                        t = {"app", "w", "", "kept"};
                        return true;
                      }},
                     {plugins::kDefaultPlugIn, raises()}};
  plugins::add_plugins(state_, env_);
  EXPECT_TRUE(ask());
  answer = false;
  // A declines, then the default writes "half-written" and throws. Neither may disturb the texts
  // of the last answered call.
  EXPECT_FALSE(ask(0x10, true));
  EXPECT_EQ(state_.texts.info, "kept");
  EXPECT_EQ(state_.texts.word, "w");
}

TEST(ChangeKey, JoinsWithSpaces) {
  EXPECT_EQ(plugins::change_key({"a", "b", "c", "ignored"}), "a b c");
  // Three empty parts still leave the two separating blanks. The fourth text, info, isn't part of
  // the key.
  EXPECT_EQ(plugins::change_key({}), "  ");
}

#ifndef _WIN32
// The exports over the library's state, with the debug channel.
class PlugInExports : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be set before AddPlugIns, which gets its list and plug-ins from here.
    lib_.plugin_environment = &env_;
    env_.list = std::vector<std::optional<std::string>>{"A"};
    env_.behaviours = {{"A",
                        [this](std::uint32_t window, plugins::Texts& t) {
                          // A answers for window 7 only, so any other number tests the case where
                          // nobody answers.
                          if (window != 7) return false;
                          t = {"app", word_, "", "info of " + word_};
                          return true;
                        }},
                       {plugins::kDefaultPlugIn, declines()}};
  }
  void TearDown() override {
    // Runs while the environment is still set. The plug-ins refer to world_, so they must be gone
    // before the fixture is destroyed.
    RemovePlugIns();
    lib_.plugin_environment = nullptr;
    // A fresh state also drops the last key and texts, which would otherwise make the next test's
    // first answer look already reported.
    lib_.plugins = plugins::DispatchState();
  }
  lxserverdll::Library& lib_ = lxserverdll::library();
  World world_;
  FakeEnvironment env_{world_};
  std::string word_ = "one";
};

TEST_F(PlugInExports, LookupThroughTheExports) {
  zentest::CopyDataWindow debugger("TfrmDebug", "Zentrovista Debugger");
  zentest::CopyDataWindow mess("TfrmMess", "Debugger");
  // Callers get a usable pointer even before the first lookup.
  ASSERT_NE(GetInfo(), nullptr);
  ASSERT_NE(GetWord(), nullptr);
  EXPECT_EQ(AddPlugIns(), 0);
  EXPECT_EQ(HandleApp(7, 2, -3, 4, 0), 1);
  EXPECT_STREQ(GetInfo(), "info of one");
  EXPECT_STREQ(GetWord(), "one");
  EXPECT_EQ(HandleApp(7, 2, -3, 4, 0), 0);
  EXPECT_EQ(HandleApp(8, 2, -3, 4, 1), 0);  // nobody answers for window 8
  EXPECT_STREQ(GetInfo(), "info of one");
  // Two calls for window 7, both answered by A.
  ASSERT_EQ(world_.calls.size(), 4u);  // A and the default for window 8
  EXPECT_EQ(world_.calls[0].x, -3);
  EXPECT_EQ(world_.calls[0].kind, 2);

  auto got = debugger.received();
  ASSERT_EQ(got.size(), 1u);
  // 11 characters plus the terminating NUL, which is sent with the text.
  EXPECT_EQ(got[0].bytes, std::string("info of one", 12));
  EXPECT_TRUE(mess.received().empty());
}

TEST_F(PlugInExports, MissingDefaultGivesItsCode) {
  env_.behaviours.erase(plugins::kDefaultPlugIn);
  EXPECT_EQ(AddPlugIns(), static_cast<std::int32_t>(0x800401F3u));
  // A was created before the default failed, so it still answers.
  EXPECT_EQ(HandleApp(7, 1, 0, 0, 0), 1);
}

TEST_F(PlugInExports, NoEnvironmentMeansNoPlugIns) {
  lib_.plugin_environment = nullptr;
  EXPECT_EQ(AddPlugIns(), 0);
  EXPECT_EQ(HandleApp(7, 1, 0, 0, 1), 0);
  // Must also cope with having neither an environment nor a list.
  RemovePlugIns();
}
#endif
