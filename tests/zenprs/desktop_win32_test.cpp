// The desktop and stage routines against real windows of this process.
#include <windows.h>

#include <atomic>
#include <thread>

#include "engine_fixture.h"

namespace zenprs::testing {
namespace {

constexpr UINT kAddMessage = WM_USER + 1;  // answered with wParam + lParam
// Has no branch in the window procedure: the tests read it from the queue and never dispatch it.
constexpr UINT kMouseMessage = WM_USER + 2;

LRESULT CALLBACK test_window_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == kAddMessage) return static_cast<LRESULT>(wp) + lp;
  return DefWindowProcA(w, m, wp, lp);
}

// The static initialiser registers the class once, on first use, and is safe to reach from several
// threads. Both matter here: a second registration of the name would fail, and `window_later`
// creates its window on another thread.
const char* test_class() {
  static const char* name = [] {
    WNDCLASSA c{};
    c.lpfnWndProc = &test_window_proc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "ZenDesktopTest";
    RegisterClassA(&c);
    return "ZenDesktopTest";
  }();
  return name;
}

// A window of the test's thread, destroyed with the object.
struct TestWindow {
  TestWindow(DWORD style, int x, int y, int w, int h, const char* title = "Zen Stage") {
    window = CreateWindowExA(0, test_class(), title, style, x, y, w, h, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  }
  ~TestWindow() { DestroyWindow(window); }
  // Scripts hold handles as 32-bit integers. Windows keeps only 32 significant bits in a window
  // handle, also in 64-bit processes, so the narrowing loses nothing.
  std::string number() const { return std::to_string(static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(window))); }
  HWND window;
};

class DesktopWindows : public EngineTest {
 protected:
  std::string printed_by(const std::string& body) { return output_of("begin\n" + body + "\nend."); }
  // The host keeps just the number, so the window must live until the script has run.
  void stage_is(const TestWindow& w) { host.stage.window = static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(w.window)); }
};

TEST_F(DesktopWindows, FindWindowWithEmptyArgumentsFindsAnyWindow) {
  TestWindow w(WS_POPUP, 0, 0, 50, 50);
  // Asks the system for the expected answer, because the first top-level window need not be the
  // one made above.
  const std::string any = std::to_string(static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(FindWindowA(nullptr, nullptr))));
  EXPECT_NE(any, "0");
  EXPECT_EQ(printed_by("debugprint(findwindow(\"\", \"\"))"), any);
  EXPECT_EQ(printed_by("debugprint(findwindow(\"ZenDesktopTest\", \"Zen Stage\"))"), w.number());
  EXPECT_EQ(printed_by("debugprint(getclassname(" + w.number() + "))"), "ZenDesktopTest");
}

TEST_F(DesktopWindows, SendWinMessageReturnsTheWindowsAnswer) {
  TestWindow w(WS_POPUP, 0, 0, 50, 50);
  EXPECT_EQ(printed_by("debugprint(sendwinmessage(" + w.number() + ", " + std::to_string(kAddMessage) + ", 30, 12))"),
            "42");
}

TEST_F(DesktopWindows, GetShiftStateWithControlAndShiftHeldIsFive) {
  // SetKeyboardState changes the state of the calling thread, so the old state is saved first and
  // put back before the check.
  BYTE keys[256];
  GetKeyboardState(keys);
  BYTE held[256];
  memcpy(held, keys, sizeof held);
  // The high bit marks a key as down. Alt is cleared next so that only Shift and Control make up
  // the 5. Key 17 is Control, and its high bit makes the `getkeystate` result negative.
  held[VK_SHIFT] = held[VK_CONTROL] = 0x80;
  held[VK_MENU] = 0;
  SetKeyboardState(held);
  const std::string out = printed_by("debugprint(getshiftstate()); if getkeystate(17) < 0 then debugprint(\"down\")");
  SetKeyboardState(keys);
  EXPECT_EQ(out, "5|down");
}

struct MouseCase {
  std::int32_t offset_x, offset_y;
  // x in the low word and y in the high word, as in Windows mouse messages.
  LPARAM lparam;
};

class PostMouseMessage : public DesktopWindows, public ::testing::WithParamInterface<MouseCase> {};

// The window stands at (100, 50) and the script passes (10, 20). With no offset that gives 110 and
// 70; with the offset (5, -3) it gives 115 and 67.
TEST_P(PostMouseMessage, PlacesThePositionFromTheWindowsTopLeft) {
  TestWindow w(WS_POPUP, 100, 50, 80, 60);
  host.stage.offset_x = GetParam().offset_x;
  host.stage.offset_y = GetParam().offset_y;
  EXPECT_EQ(printed_by("debugprint(postmousemessage(" + w.number() + ", " + std::to_string(kMouseMessage) +
                       ", 10, 20, 9))"),
            "1");
  MSG m{};
  // The message was posted, so it waits in this thread's queue and can be read without a message
  // loop.
  ASSERT_TRUE(PeekMessageA(&m, w.window, kMouseMessage, kMouseMessage, PM_REMOVE));
  EXPECT_EQ(m.wParam, 9u);
  EXPECT_EQ(m.lParam, GetParam().lparam);
}

const MouseCase kMouseCases[] = {
    {0, 0, 110 | (70 << 16)},
    {5, -3, 115 | (67 << 16)},
};

INSTANTIATE_TEST_SUITE_P(Offsets, PostMouseMessage, ::testing::ValuesIn(kMouseCases));

TEST_F(DesktopWindows, SendMouseMessageGoesThroughTheHostFromTheClientOrigin) {
  TestWindow w(WS_POPUP, 100, 50, 80, 60);
  host.stage.offset_x = 1;
  host.stage.offset_y = 2;
  host.stage.message_answer = 3;
  EXPECT_EQ(printed_by("debugprint(sendmousemessage(" + w.number() + ", 513, 10, 20, 1))"), "3");
  // The position is window origin plus argument plus offset: 100 + 10 + 1 = 111 and 50 + 20 + 2 =
  // 72. The printed 3 is the host's answer, not one from the window.
  EXPECT_EQ(host.log.back(), "info 10118 " + w.number() + " 513 111 72 1");
}

TEST_F(DesktopWindows, MessagePendingLooksWithoutRemoving) {
  TestWindow w(WS_POPUP, 0, 0, 50, 50);
  stage_is(w);
  MSG m;
  // Empties the queue first, so that the message posted below is the one found.
  while (PeekMessageA(&m, w.window, 0, 0, PM_REMOVE)) {
  }
  PostMessageA(w.window, kMouseMessage, 0, 0);
  const std::string range = std::to_string(kMouseMessage);
  // The second 1 shows that the first call left the message in the queue; the range 1 to 2 does
  // not contain it and gives 0.
  EXPECT_EQ(printed_by("debugprint(messagepending(" + range + ", " + range + ")); debugprint(messagepending(" +
                       range + ", " + range + ")); debugprint(messagepending(1, 2))"),
            "1|1|0");
}

TEST_F(DesktopWindows, StageClientSizeAtAnyScreenPosition) {
  // The negative position checks that coordinates left of the primary screen's origin keep their
  // sign.
  for (int x : {-300, 0, 250}) {
    TestWindow w(WS_OVERLAPPEDWINDOW, x, 40, 320, 240);
    stage_is(w);
    // A client rectangle starts at 0, 0, so `right` and `bottom` are its width and height. They
    // are smaller than the 320 by 240 of the whole window because of its frame.
    RECT client;
    GetClientRect(w.window, &client);
    POINT origin{0, 0};
    ClientToScreen(w.window, &origin);
    EXPECT_EQ(printed_by("debugprint(getstagew()); debugprint(getstageh()); debugprint(getstagex()); "
                         "debugprint(getstagewindowx()); debugprint(getstagewindoww())"),
              std::to_string(client.right) + "|" + std::to_string(client.bottom) + "|" + std::to_string(origin.x) +
                  "|" + std::to_string(x) + "|320")
        << x;
  }
}

TEST_F(DesktopWindows, MoveStageGivesTheAskedClientSize) {
  TestWindow w(WS_OVERLAPPEDWINDOW, 30, 40, 320, 240);
  stage_is(w);
  // Sets the client size, and the frame is added around it while the outer top left corner stays
  // at 30, 40. `movestagewindow` below sets the outer rectangle instead.
  printed_by("movestage(400, 300)");
  RECT client, outer;
  GetClientRect(w.window, &client);
  GetWindowRect(w.window, &outer);
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 300);
  EXPECT_EQ(outer.left, 30);
  EXPECT_EQ(outer.top, 40);
  printed_by("movestagewindow(10, 20, 200, 100)");
  GetWindowRect(w.window, &outer);
  EXPECT_EQ(outer.left, 10);
  EXPECT_EQ(outer.bottom - outer.top, 100);
}

// Each call starts from the state the previous one left, so the order matters.
TEST_F(DesktopWindows, ShowStageWindowStates) {
  TestWindow w(WS_OVERLAPPEDWINDOW, 30, 40, 320, 240);
  stage_is(w);
  printed_by("showstagewindow(0)");
  EXPECT_TRUE(IsWindowVisible(w.window));
  printed_by("showstagewindow(2)");
  EXPECT_TRUE(IsZoomed(w.window));
  printed_by("showstagewindow(7)");
  EXPECT_FALSE(IsZoomed(w.window));
  printed_by("showstagewindow(3)");
  EXPECT_FALSE(IsWindowVisible(w.window));
  // An unknown state is ignored, so the window remains hidden from the call before.
  printed_by("showstagewindow(99)");
  EXPECT_FALSE(IsWindowVisible(w.window));
  printed_by("showstagewindow(1)");
  EXPECT_TRUE(IsIconic(w.window));
}

TEST_F(DesktopWindows, TheParentIsTheStageUnlessTheHostSaysOtherwise) {
  TestWindow frame(WS_OVERLAPPEDWINDOW, 30, 40, 320, 240);
  HWND child = CreateWindowExA(0, test_class(), "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 50, frame.window, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  host.stage.window = static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(child));
  // With 0 the parent of the host's window counts as the stage, so the frame's handle and its x of
  // 30 are expected; with 1 the child itself does.
  host.stage.use_itself = 0;
  EXPECT_EQ(printed_by("debugprint(getstagehwnd()); debugprint(getstagewindowx())"), frame.number() + "|30");
  host.stage.use_itself = 1;
  EXPECT_EQ(printed_by("debugprint(getstagehwnd()); debugprint(getparent(getstagehwnd()))"),
            std::to_string(host.stage.window) + "|" + frame.number());
  DestroyWindow(child);
}

// A window titled `title` made on another thread a short while after `go`.
std::thread window_later(const char* title, std::atomic<bool>& go, std::atomic<bool>& done) {
  // The flags are captured by reference, so the caller has to keep them alive until it has joined
  // the thread. The window is made and destroyed on this thread because Windows lets only the
  // creating thread destroy it.
  return std::thread([title, &go, &done] {
    while (!go) Sleep(10);
    // Gives the caller time to start waiting before the window exists.
    Sleep(300);
    HWND w = CreateWindowExA(0, test_class(), title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    while (!done) Sleep(10);
    DestroyWindow(w);
  });
}

TEST_F(DesktopWindows, RunAppWaitsForItsWindowOnlyWhenAskedTo) {
  std::atomic<bool> go{false}, done{false};
  std::thread later = window_later("Zen RunApp Window", go, done);
  // With Wait_ms 0 it returns although the window never comes; the
  // started program's result is above 31.
  const std::string started = output_of(
      "var r : integer;\nbegin\nr := runapp(\"cmd.exe\", \"/c exit\", \"Zen RunApp Window\", 0, 0);\n"
      "if r > 31 then debugprint(1) else debugprint(r)\nend.");
  // Set only after the first run, so that during it no window with this title comes from the
  // thread.
  go = true;
  // Waits up to 20000 ms. Returning at once would leave nothing for the next line to find, as the
  // window appears at least 300 ms after `go`.
  printed_by("runapp(\"cmd.exe\", \"/c exit\", \"Zen RunApp Window\", 0, 20000)");
  // Stored and checked after the join: leaving the test early would destroy a thread that is still
  // joinable, which ends the process.
  const bool seen_after_wait = FindWindowA(nullptr, "Zen RunApp Window") != nullptr;
  done = true;
  later.join();
  EXPECT_EQ(started, "1");
  EXPECT_TRUE(seen_after_wait);
}

}  // namespace
}  // namespace zenprs::testing
