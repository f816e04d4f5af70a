// LxServer.exe end to end under Wine: the hub and the plug-ins are the COM
// doubles, registered here; the server is a child process, ended in teardown.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lx_win32_helpers.h"
#include "lxdoubles_control.h"

using lxtest::box_text;
using lxtest::report_boxes;
using lxtest::ServerProcess;
using lxtest::TargetWindow;
using lxtest::wait_until;

namespace {

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring expected_mouse_post(const std::string& title, int x, int y) {
  const std::string xs = std::to_string(x), ys = std::to_string(y);
  return wide(std::string(lxdoubles::kPlugInA) + ":" + title + " kind=1 at " + xs + "," + ys +
              "<MOUSEPOS x=\"" + xs + "\" y=\"" + ys + "\"/><MSG type=\"MOUSEMOVE\"/>");
}

std::wstring expected_hot_key_post(const std::string& title) {
  return wide(std::string(lxdoubles::kPlugInA) + ":" + title +
              " kind=4 at 0,0<MSG type=\"HOTKEY\"/>");
}

std::size_t post_count() { return lxdoubles::hub_posts().size(); }

// The foreground-lock time-out as stored for the user. Wine keeps system
// parameters cached per process, so another process's change shows only here.
DWORD stored_lock_timeout() {
  return lxdoubles::dword_or(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ForegroundLockTimeout",
                             0xFFFFFFFF);
}

std::wstring first_word(const std::wstring& s) { return s.substr(0, s.find(L' ')); }

void key(BYTE vk, BYTE scan, bool up) {
  keybd_event(vk, scan, up ? KEYEVENTF_KEYUP : 0, 0);
  Sleep(30);
}

class LxServerEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    lxdoubles::reset();
    ASSERT_TRUE(lxdoubles::register_classes(lxtest::bin_dir() + "\\LxDoubles.dll"));
    lxdoubles::list_plugins({lxdoubles::kPlugInA});
    lxdoubles::configure_plugin(lxdoubles::kPlugInA, "LxTarget");
    lxdoubles::configure_plugin(lxdoubles::kDefaultPlugIn, "no such window");
    SetCursorPos(2, 2);
  }

  void TearDown() override {
    // A graceful close withdraws the hub from the running-object table;
    // whatever is still running afterwards is ended.
    lxdoubles::set_hub("FailCloseRequested", 0);
    lxdoubles::set_hub("ClientCount", 0);
    lxdoubles::set_hub("CloseRequested", 1);
    for (ServerProcess* p : {&server_, &second_}) {
      if (p->running() && graceful_close_) p->wait_exit(5000);
      p->kill();
    }
    lxdoubles::unlist_plugins();
  }

  // Starts the server and waits until it serves (its window exists).
  void start_server() {
    ASSERT_TRUE(server_.start());
    ASSERT_NE(server_.wait_for_window(), nullptr) << "LxServer.exe did not come up";
  }

  ServerProcess server_;
  ServerProcess second_;
  bool graceful_close_ = true;  // false: no hub, so nothing to withdraw
};

}  // namespace

TEST_F(LxServerEndToEnd, RestingPointerPostsOneLookup) {
  TargetWindow target("LxTarget rest", 300, 200, 200, 150);
  start_server();
  ASSERT_TRUE(SetCursorPos(380, 260));
  ASSERT_TRUE(wait_until([] { return post_count() >= 1; })) << "no lookup reached the hub";
  Sleep(1200);  // several more watch ticks with the pointer resting
  const auto posts = lxdoubles::hub_posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0], expected_mouse_post("LxTarget rest", 380, 260));
  EXPECT_EQ(first_word(lxdoubles::plugin_last_call(lxdoubles::kPlugInA)),
            std::to_wstring(reinterpret_cast<std::uintptr_t>(target.hwnd())));

  // Resting somewhere new in the same window gives no new lookup: the
  // plug-in's word (the title) did not change.
  ASSERT_TRUE(SetCursorPos(420, 300));
  Sleep(1000);
  EXPECT_EQ(post_count(), 1u);
  EXPECT_TRUE(server_.running());
}

TEST_F(LxServerEndToEnd, CopyDataNotificationMakesAHotKeyLookup) {
  TargetWindow target("LxTarget hot", 300, 200, 200, 150);
  start_server();
  ASSERT_TRUE(target.activate());
  const HWND server = server_.window();

  COPYDATASTRUCT other = {1234, 0, nullptr};
  SendMessageA(server, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&other));
  Sleep(600);
  EXPECT_EQ(post_count(), 0u);

  COPYDATASTRUCT hot = {9999, 0, nullptr};
  SendMessageA(server, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&hot));
  ASSERT_TRUE(wait_until([] { return post_count() >= 1; }));
  Sleep(300);
  const auto posts = lxdoubles::hub_posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0], expected_hot_key_post("LxTarget hot"));
}

TEST_F(LxServerEndToEnd, DoubleShiftGestureMakesAHotKeyLookup) {
  TargetWindow target("LxTarget keys", 300, 200, 200, 150);
  start_server();
  ASSERT_TRUE(target.activate());
  Sleep(300);  // let the hook settle into the foreground thread

  // Releasing the second Shift first is no gesture.
  key(VK_LSHIFT, 0x2A, false);
  key(VK_RSHIFT, 0x36, false);
  key(VK_RSHIFT, 0x36, true);
  key(VK_LSHIFT, 0x2A, true);
  Sleep(600);
  EXPECT_EQ(post_count(), 0u);

  key(VK_LSHIFT, 0x2A, false);
  key(VK_RSHIFT, 0x36, false);
  key(VK_LSHIFT, 0x2A, true);
  key(VK_RSHIFT, 0x36, true);
  ASSERT_TRUE(wait_until([] { return post_count() >= 1; }, 10000))
      << "the double-Shift gesture did not reach the server";
  Sleep(300);
  const auto posts = lxdoubles::hub_posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0], expected_hot_key_post("LxTarget keys"));
}

TEST_F(LxServerEndToEnd, SecondServerEndsAtOnce) {
  start_server();
  ASSERT_TRUE(second_.start());
  ASSERT_TRUE(second_.wait_exit(20000)) << "the second LxServer.exe kept running";
  EXPECT_EQ(second_.exit_code(), 0u);
  EXPECT_TRUE(server_.running());
  EXPECT_EQ(second_.window(), nullptr);
}

TEST_F(LxServerEndToEnd, CloseRequestEndsTheServerAndRestoresTheLockTimeout) {
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                                    reinterpret_cast<void*>(static_cast<UINT_PTR>(123456)),
                                    SPIF_UPDATEINIFILE | SPIF_SENDCHANGE));
  ASSERT_EQ(stored_lock_timeout(), 123456u);
  start_server();
  EXPECT_TRUE(wait_until([] { return stored_lock_timeout() == 0; }))
      << "the server did not lift the foreground lock";

  lxdoubles::set_hub("CloseRequested", 1);
  ASSERT_TRUE(server_.wait_exit(15000)) << "the server ignored the close request";
  EXPECT_EQ(server_.exit_code(), 0u);
  EXPECT_EQ(stored_lock_timeout(), 123456u);

  // The hub was withdrawn: nothing answers for it any more.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IUnknown* hub = nullptr;
  EXPECT_TRUE(FAILED(GetActiveObject(lxdoubles::kHubClsid, nullptr, &hub)));
  if (hub) hub->Release();
  CoUninitialize();
}

TEST_F(LxServerEndToEnd, CloseRequestWaitsWhileBooksAreConnected) {
  start_server();
  lxdoubles::set_hub("ClientCount", 2);
  lxdoubles::set_hub("CloseRequested", 1);
  std::vector<HWND> boxes;
  ASSERT_TRUE(wait_until([&] { return !(boxes = report_boxes(server_.pid())).empty(); }))
      << "no close question";
  EXPECT_NE(box_text(boxes[0]).find("There are still 2 Lexitip books running. Close anyway?"),
            std::string::npos)
      << box_text(boxes[0]);
  Sleep(700);
  EXPECT_EQ(report_boxes(server_.pid()).size(), 1u);  // one question, not one per tick
  lxdoubles::set_hub("CloseRequested", 0);
  PostMessageA(boxes[0], WM_COMMAND, IDNO, 0);
  ASSERT_TRUE(wait_until([&] { return report_boxes(server_.pid()).empty(); }));
  Sleep(500);
  EXPECT_TRUE(server_.running());
}

TEST_F(LxServerEndToEnd, HubFailureIsReportedAndLookupsGoOn) {
  TargetWindow target("LxTarget failing", 300, 200, 200, 150);
  lxdoubles::set_hub("FailPostInfo", 1);
  start_server();
  ASSERT_TRUE(SetCursorPos(350, 250));
  std::vector<HWND> boxes;
  ASSERT_TRUE(wait_until([&] { return !(boxes = report_boxes(server_.pid())).empty(); }))
      << "the failing hub call was not reported";
  EXPECT_NE(box_text(boxes[0]).find("Hub double refused PostInfo"), std::string::npos)
      << box_text(boxes[0]);
  Sleep(700);
  EXPECT_EQ(report_boxes(server_.pid()).size(), 1u);  // no box on top of the box

  lxdoubles::set_hub("FailPostInfo", 0);
  PostMessageA(boxes[0], WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_until([&] { return report_boxes(server_.pid()).empty(); }));
  // The watch timer kept running: a new resting place is looked up.
  lxdoubles::set_plugin_text(lxdoubles::kPlugInA, "Word", "second word");
  ASSERT_TRUE(SetCursorPos(360, 280));
  ASSERT_TRUE(wait_until([] { return post_count() >= 1; }));
  EXPECT_EQ(lxdoubles::hub_posts()[0].find(L"<MOUSEPOS x=\"360\" y=\"280\"/>") !=
                std::wstring::npos,
            true);
}

TEST_F(LxServerEndToEnd, MissingHubIsReportedAndTheServerStays) {
  lxdoubles::unregister_class(lxdoubles::kHubProgId, lxdoubles::kHubClsid);
  graceful_close_ = false;
  start_server();
  std::vector<HWND> boxes;
  ASSERT_TRUE(wait_until([&] { return !(boxes = report_boxes(server_.pid())).empty(); }))
      << "the missing hub was not reported";
  PostMessageA(boxes[0], WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_until([&] { return report_boxes(server_.pid()).empty(); }));
  Sleep(500);
  EXPECT_TRUE(server_.running());
  EXPECT_TRUE(report_boxes(server_.pid()).empty());
}

TEST_F(LxServerEndToEnd, EndOfSessionReleasesTheHub) {
  TargetWindow target("LxTarget session", 300, 200, 200, 150);
  start_server();
  graceful_close_ = false;  // without its hub the server refuses to close
  EXPECT_EQ(SendMessageA(server_.window(), WM_QUERYENDSESSION, 0, 0), 1);
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IUnknown* hub = nullptr;
  EXPECT_TRUE(FAILED(GetActiveObject(lxdoubles::kHubClsid, nullptr, &hub)));
  if (hub) hub->Release();
  CoUninitialize();
  // The watch timer stopped with the hub: a resting pointer is not looked up.
  ASSERT_TRUE(SetCursorPos(380, 260));
  Sleep(1200);
  EXPECT_EQ(post_count(), 0u);
  EXPECT_TRUE(server_.running());
}
