// LxServerDLL's plug-in dispatch through its exports, with COM plug-in
// doubles created from the registry in this process.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "copydata_window.h"
#include "lx_win32_helpers.h"
#include "lxdoubles_control.h"
#include "lxserverdll.h"

namespace {

// Fixture that gives each test reset doubles, a target window titled "LxTarget inproc" and four
// configured plug-ins. All four start with a title that doesn't match this window, so a plug-in
// answers only after a test configures it again.
class PlugInCom : public ::testing::Test {
 protected:
  void SetUp() override {
    lxdoubles::reset();
    // A fatal failure in SetUp keeps the test body from running, so no test works with
    // unregistered classes.
    ASSERT_TRUE(lxdoubles::register_classes(lxtest::bin_dir() + "\\LxDoubles.dll"));
    window_ = CreateWindowExA(0, "STATIC", "LxTarget inproc", WS_POPUP, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    for (const char* id :
         {lxdoubles::kPlugInA, lxdoubles::kPlugInB, lxdoubles::kPlugInC, lxdoubles::kDefaultPlugIn})
      lxdoubles::configure_plugin(id, "no such window");
  }
  void TearDown() override {
    // The library's plug-in list is process-wide, so it is emptied here before the next test
    // builds its own.
    RemovePlugIns();
    lxdoubles::unlist_plugins();
    DestroyWindow(window_);
  }
  // The export takes the handle as a 32-bit number. Windows keeps window handles within 32
  // significant bits, so the cast loses nothing in a 64-bit process either.
  std::uint32_t window() const {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window_));
  }
  // Builds the info text expected from a double. Kind 2 at -30,40 gives the program id followed by
  // ":LxTarget inproc kind=2 at -30,40".
  std::string info_for(const char* prog_id, int kind, int x, int y) const {
    return std::string(prog_id) + ":LxTarget inproc kind=" + std::to_string(kind) + " at " +
           std::to_string(x) + "," + std::to_string(y);
  }

  // Stays null if SetUp fails before creating the window; TearDown runs even then.
  HWND window_ = nullptr;
};

}  // namespace

TEST_F(PlugInCom, FirstListedPlugInWins) {
  zentest::CopyDataWindow debugger("TfrmDebug", "Zentrovista Debugger");
  lxdoubles::list_plugins({lxdoubles::kPlugInA, lxdoubles::kPlugInB});
  lxdoubles::configure_plugin(lxdoubles::kPlugInA, "LxTarget");
  // B and the default would also answer for this window, so their zero call counts below show that
  // asking stopped at A.
  lxdoubles::configure_plugin(lxdoubles::kPlugInB, "*");
  lxdoubles::configure_plugin(lxdoubles::kDefaultPlugIn, "*");
  ASSERT_EQ(AddPlugIns(), 0);
  ASSERT_EQ(HandleApp(window(), 2, -30, 40, 0), 1);
  EXPECT_EQ(std::string(GetInfo()), info_for(lxdoubles::kPlugInA, 2, -30, 40));
  EXPECT_EQ(std::string(GetWord()), "LxTarget inproc");
  // The double records the window in decimal, then kind, x and y, so this also checks that a
  // negative x arrives with its sign.
  EXPECT_EQ(lxdoubles::plugin_last_call(lxdoubles::kPlugInA),
            std::to_wstring(window()) + L" 2 -30 40");
  EXPECT_EQ(lxdoubles::plugin_calls(lxdoubles::kPlugInB), 0u);
  EXPECT_EQ(lxdoubles::plugin_calls(lxdoubles::kDefaultPlugIn), 0u);
  // The new answer's Info went to the debugger window.
  const auto got = debugger.received();
  ASSERT_EQ(got.size(), 1u);
  // Going through c_str() cuts the bytes at the first NUL, so a terminator sent with the text
  // doesn't upset the comparison.
  EXPECT_EQ(std::string(got[0].bytes.c_str()), info_for(lxdoubles::kPlugInA, 2, -30, 40));
}

TEST_F(PlugInCom, DefaultAnswersWhenNoListedOneDoes) {
  // A keeps the non-matching title from SetUp: it is asked once, declines, and the default gets
  // its turn.
  lxdoubles::list_plugins({lxdoubles::kPlugInA});
  lxdoubles::configure_plugin(lxdoubles::kDefaultPlugIn, "*");
  ASSERT_EQ(AddPlugIns(), 0);
  ASSERT_EQ(HandleApp(window(), 1, 3, 4, 0), 1);
  EXPECT_EQ(std::string(GetInfo()), info_for(lxdoubles::kDefaultPlugIn, 1, 3, 4));
  EXPECT_EQ(lxdoubles::plugin_calls(lxdoubles::kPlugInA), 1u);
}

TEST_F(PlugInCom, BrokenPlugInsArePassedOver) {
  // The one usable plug-in stands last, so it is reached only if dispatch gets past an id that
  // can't be created and the doubles set to "raise" and "notbool".
  lxdoubles::list_plugins({"No.Such.PlugIn", lxdoubles::kPlugInC, lxdoubles::kPlugInB,
                           lxdoubles::kPlugInA});
  lxdoubles::configure_plugin(lxdoubles::kPlugInC, "*", "raise");
  lxdoubles::configure_plugin(lxdoubles::kPlugInB, "*", "notbool");
  lxdoubles::configure_plugin(lxdoubles::kPlugInA, "*");
  // An entry that can't be created doesn't make the call fail; compare the missing default plug-in
  // below.
  ASSERT_EQ(AddPlugIns(), 0);
  ASSERT_EQ(HandleApp(window(), 1, 0, 0, 1), 1);
  EXPECT_EQ(std::string(GetInfo()), info_for(lxdoubles::kPlugInA, 1, 0, 0));
  EXPECT_EQ(lxdoubles::plugin_calls(lxdoubles::kPlugInC), 1u);
  EXPECT_EQ(lxdoubles::plugin_calls(lxdoubles::kPlugInB), 1u);
}

TEST_F(PlugInCom, NothingNewUnlessChanged) {
  lxdoubles::list_plugins({lxdoubles::kPlugInA});
  lxdoubles::configure_plugin(lxdoubles::kPlugInA, "*");
  ASSERT_EQ(AddPlugIns(), 0);
  // The library keeps the last reported key across tests: start from a change.
  EXPECT_EQ(HandleApp(window(), 1, 1, 1, 1), 1);
  EXPECT_EQ(HandleApp(window(), 1, 2, 1, 0), 0);  // same word, same idents
  // The move from 1,1 to 2,1 changes the info but neither word nor idents. The call returns 0, yet
  // GetInfo already gives the new text.
  EXPECT_EQ(std::string(GetInfo()), info_for(lxdoubles::kPlugInA, 1, 2, 1));
  EXPECT_EQ(HandleApp(window(), 2, 2, 1, 1), 1);
}

TEST_F(PlugInCom, EmptyWordGivesFalseButItsInfo) {
  lxdoubles::list_plugins({lxdoubles::kPlugInA});
  lxdoubles::configure_plugin(lxdoubles::kPlugInA, "*", "emptyword");
  ASSERT_EQ(AddPlugIns(), 0);
  // The changed flag is 1 and the result is still 0: an empty word outweighs the flag.
  EXPECT_EQ(HandleApp(window(), 1, 9, 9, 1), 0);
  EXPECT_EQ(std::string(GetInfo()), std::string(lxdoubles::kPlugInA) + ": kind=1 at 9,9");
  EXPECT_STREQ(GetWord(), "");
}

TEST_F(PlugInCom, MissingDefaultPlugInIsReported) {
  // Index 3 must be the default plug-in's entry in kPlugIns. The next SetUp registers the classes
  // again.
  lxdoubles::unregister_class(lxdoubles::kDefaultPlugIn, lxdoubles::kPlugIns[3].clsid);
  lxdoubles::list_plugins({lxdoubles::kPlugInA});
  lxdoubles::configure_plugin(lxdoubles::kPlugInA, "*");
  EXPECT_LT(AddPlugIns(), 0);  // a failure code
  EXPECT_EQ(HandleApp(window(), 1, 5, 5, 1), 1);  // the listed one still serves
}

TEST_F(PlugInCom, NoListMeansNoLookups) {
  lxdoubles::unlist_plugins();
  // The default would answer for any window, so zero calls show that it doesn't stand in for a
  // missing list.
  lxdoubles::configure_plugin(lxdoubles::kDefaultPlugIn, "*");
  EXPECT_EQ(AddPlugIns(), 0);
  EXPECT_EQ(HandleApp(window(), 1, 5, 5, 1), 0);
  EXPECT_EQ(lxdoubles::plugin_calls(lxdoubles::kDefaultPlugIn), 0u);
  EXPECT_NE(GetInfo(), nullptr);
}

TEST(MouseHook, SeesALeftButtonPressInThisProcess) {
  lxtest::TargetWindow target("LxTarget mouse", 300, 200, 200, 150);
  HookMouse();
  // Hooking again while hooked must not make one press count twice, which the second read below
  // checks.
  HookMouse();
  // mouse_event without a move flag acts at the current cursor position, so the cursor is placed
  // first.
  ASSERT_TRUE(SetCursorPos(350, 250));
  MouseWasDown();  // forget anything earlier
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  // Injected input arrives asynchronously, so the flag is polled. The read that sees the press
  // also clears it.
  EXPECT_TRUE(lxtest::wait_until([] { return MouseWasDown() != 0; }, 5000));
  EXPECT_EQ(MouseWasDown(), 0);
  UnHookMouse();
  UnHookMouse();
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  // There is no event to wait for when nothing should happen; the pause gives a stray press time
  // to show up.
  Sleep(300);
  EXPECT_EQ(MouseWasDown(), 0);
}
