/*
 * Checks the keyboard and mouse hook logic against a fake hook interface that records installs,
 * removals and chained calls instead of touching the system. The tests pass a HookState and the
 * fake to the hook functions, then compare the state with the recorded lists. Outside win32 the
 * exported functions are run as well, over the library's shared state with the fake plugged in.
 */
#include <gtest/gtest.h>

#include <vector>

#include "copydata_window.h"
#include "hooks/hooks.h"
#include "library.h"
#include "lxserverdll.h"

namespace hooks = lxserverdll::hooks;

namespace {

class FakeHookApi : public hooks::HookApi {
 public:
  // Handles count up from next_handle, so the second hook gets 0x501. A test sets next_handle to 0
  // to play a refused install.
  hooks::HookHandle install(hooks::HookKind kind) override {
    installed.push_back(kind);
    return next_handle++;
  }
  void remove(hooks::HookHandle hook) override { removed.push_back(hook); }
  std::intptr_t call_next(hooks::HookHandle hook, int code, std::uintptr_t wparam,
                          std::intptr_t lparam) override {
    chained.push_back({hook, code, wparam, lparam});
    // A distinctive value: a hook procedure that returns 77 has handed back the chain's result.
    return 77;
  }

  struct Chained {
    hooks::HookHandle hook;
    int code;
    std::uintptr_t wparam;
    std::intptr_t lparam;
  };
  std::vector<hooks::HookKind> installed;
  std::vector<hooks::HookHandle> removed;
  std::vector<Chained> chained;
  hooks::HookHandle next_handle = 0x500;
};

// Builds the lparam of a keyboard hook: repeat count 1, the scan code from bit 16, and bits 30 and
// 31 for a release. Left Shift released, shift(0x2A, true), gives 0xC02A0001, sign-extended where
// intptr_t is wider.
std::intptr_t shift(std::uint32_t scan, bool up) {
  std::uint32_t data = (scan << 16) | 1u;
  if (up) data |= 0xC0000000u;
  return static_cast<std::intptr_t>(static_cast<std::int32_t>(data));
}

}  // namespace

TEST(Hooks, InstallOnceRemoveOnce) {
  FakeHookApi api;
  hooks::HookState state;
  hooks::hook_keyboard(state, api);
  hooks::hook_keyboard(state, api);
  ASSERT_EQ(api.installed.size(), 1u);
  EXPECT_EQ(api.installed[0], hooks::HookKind::keyboard);
  EXPECT_EQ(state.keyboard, 0x500u);

  hooks::unhook_mouse(state, api);  // none installed: nothing
  EXPECT_TRUE(api.removed.empty());

  hooks::hook_mouse(state, api);
  hooks::hook_mouse(state, api);
  ASSERT_EQ(api.installed.size(), 2u);
  EXPECT_EQ(api.installed[1], hooks::HookKind::mouse);

  hooks::unhook_keyboard(state, api);
  hooks::unhook_keyboard(state, api);
  ASSERT_EQ(api.removed.size(), 1u);
  EXPECT_EQ(api.removed[0], 0x500u);
  EXPECT_EQ(state.keyboard, 0u);
  hooks::hook_keyboard(state, api);  // can be set again
  // Keyboard, mouse and keyboard again; the repeated calls in between added none.
  EXPECT_EQ(api.installed.size(), 3u);
}

// A handle of 0 counts as not installed, so unhooking removes nothing and the next hook call tries
// again.
TEST(Hooks, FailedInstallCanBeRetried) {
  FakeHookApi api;
  api.next_handle = 0;  // the system refused
  hooks::HookState state;
  hooks::hook_keyboard(state, api);
  hooks::unhook_keyboard(state, api);
  EXPECT_TRUE(api.removed.empty());
  api.next_handle = 9;
  hooks::hook_keyboard(state, api);
  EXPECT_EQ(state.keyboard, 9u);
}

// Both windows have the same class, so only the title can single out the one to notify.
TEST(Hooks, GestureNotifiesTheServerWindowAndAlwaysChains) {
  zentest::CopyDataWindow server("TfrmLexitipServer", "Lexitip Server");
  zentest::CopyDataWindow other("TfrmLexitipServer", "Somebody Else");
  FakeHookApi api;
  hooks::HookState state;
  hooks::hook_keyboard(state, api);

  // The gesture is left Shift down, right Shift down, left Shift up.
  const std::intptr_t keys[] = {shift(0x2A, false), shift(0x36, false), shift(0x2A, true)};
  for (std::intptr_t k : keys) EXPECT_EQ(hooks::keyboard_proc(state, api, 0, 0x10, k), 77);
  EXPECT_EQ(hooks::keyboard_proc(state, api, 0, 'A', shift(0x1E, false)), 77);
  // A negative code has to be passed on unprocessed, and it is chained like the rest.
  EXPECT_EQ(hooks::keyboard_proc(state, api, -1, 0x10, shift(0x36, false)), 77);

  ASSERT_EQ(api.chained.size(), 5u);
  for (const auto& c : api.chained) EXPECT_EQ(c.hook, state.keyboard);
  EXPECT_EQ(api.chained[4].code, -1);
  EXPECT_EQ(api.chained[0].lparam, keys[0]);

  auto got = server.received();
  // Five key events give one message, with id 9999 and no data.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wparam, 0u);
  EXPECT_EQ(got[0].id, 9999u);
  EXPECT_EQ(got[0].size, 0u);
  EXPECT_TRUE(other.received().empty());
}

// Completing the gesture resets the count even when there is no window to tell, and the calls are
// chained although no hook was installed.
TEST(Hooks, GestureWithoutServerIsHarmless) {
  FakeHookApi api;
  hooks::HookState state;
  hooks::keyboard_proc(state, api, 0, 0x10, shift(0x2A, false));
  hooks::keyboard_proc(state, api, 0, 0x10, shift(0x36, false));
  hooks::keyboard_proc(state, api, 0, 0x10, shift(0x2A, true));
  EXPECT_EQ(state.gesture.shift_count, 0);
  EXPECT_EQ(api.chained.size(), 3u);
}

TEST(Hooks, MouseProcRemembersLeftButtonPress) {
  FakeHookApi api;
  hooks::HookState state;
  EXPECT_FALSE(hooks::mouse_was_down(state));
  EXPECT_EQ(hooks::mouse_proc(state, api, 0, 0x0200, 0), 77);  // move
  EXPECT_FALSE(hooks::mouse_was_down(state));
  hooks::mouse_proc(state, api, -1, 0x0201, 0);  // negative code: not looked at
  EXPECT_FALSE(hooks::mouse_was_down(state));
  // 0x0201 is the left button going down. Two presses set one flag, so the first read clears both.
  hooks::mouse_proc(state, api, 0, 0x0201, 0);
  hooks::mouse_proc(state, api, 0, 0x0201, 0);
  EXPECT_TRUE(hooks::mouse_was_down(state));
  EXPECT_FALSE(hooks::mouse_was_down(state));  // cleared by the read
  EXPECT_EQ(api.chained.size(), 4u);
}

#ifndef _WIN32
// The exports over the library's state (on win32 they live in the real DLL,
// whose hooks the Wine tests drive).
class HookExports : public ::testing::Test {
 protected:
  // The library object outlives each test, so its hook state is reset on both sides.
  void SetUp() override {
    lib_.hooks = hooks::HookState();
    lib_.hook_api = &api_;
  }
  void TearDown() override {
    lib_.hooks = hooks::HookState();
    // api_ dies with the fixture, and the library must not keep pointing to it.
    lib_.hook_api = nullptr;
  }
  lxserverdll::Library& lib_ = lxserverdll::library();
  FakeHookApi api_;
};

TEST_F(HookExports, HookTwiceInstallsOne) {
  HookKeyboard();
  HookKeyboard();
  HookMouse();
  EXPECT_EQ(api_.installed.size(), 2u);
  UnHookKeyboard();
  UnHookKeyboard();
  UnHookMouse();
  EXPECT_EQ(api_.removed.size(), 2u);
}

TEST_F(HookExports, MouseProcAndMouseWasDown) {
  HookMouse();
  EXPECT_EQ(_MouseProc(0, 0x0201, 0), 77);
  ASSERT_EQ(api_.chained.size(), 1u);
  EXPECT_EQ(api_.chained[0].hook, lib_.hooks.mouse);
  EXPECT_EQ(MouseWasDown(), 1);
  EXPECT_EQ(MouseWasDown(), 0);
}

// Without an interface there is nothing to chain to, so the result is 0 and not 77. The assertion
// makes sure that no earlier test left one behind.
TEST(HookExportsWithoutApi, DoNothing) {
  ASSERT_EQ(lxserverdll::library().hook_api, nullptr);
  HookKeyboard();
  UnHookKeyboard();
  EXPECT_EQ(_MouseProc(0, 0x0201, 0), 0);
}
#endif
