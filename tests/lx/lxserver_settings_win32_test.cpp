// LxServer.exe's settings box, tray icon and menu under Wine: the server is
// a child process with the COM doubles as hub and plug-ins; the tests drive
// it through its window as the shell and the user would.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookup/cycle.h"
#include "lx_win32_helpers.h"
#include "lxdoubles_control.h"
#include "server_state.h"
#include "settings/server_texts.h"

using lxtest::box_wtext;
using lxtest::report_boxes;
using lxtest::ServerProcess;
using lxtest::wait_until;
using lxserver::close_question;
using lxserver::ServerState;
using lxserver::ServerTexts;
using lxserver::texts_for_language;

namespace {

constexpr UINT kTrayCallback = 0x0200;
constexpr int kIntervalBox = 104, kOk = 1, kCancel = 2, kGroup = 102, kLabel = 103;

// True while the server's tray icon exists: modifying it succeeds only then.
bool tray_icon_exists(HWND server) {
  NOTIFYICONDATAA data = {};
  data.cbSize = NOTIFYICONDATAA_V1_SIZE;
  data.hWnd = server;
  data.uID = 1;
  return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

std::wstring text_of(HWND window) {
  wchar_t text[256] = L"";
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text),
                      SMTO_ABORTIFHUNG, 2000, &copied);
  return text;
}

// The texts the server must show: those of this prefix's system default
// language, which the server shares with the test (scripts/wine-tests runs
// the language test once per language, by LANG). The exact texts of each
// language are checked by the native tests.
const ServerTexts& system_texts() { return texts_for_language(GetSystemDefaultLangID()); }

std::wstring wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &out[0], n);
  out.resize(out.size() - 1);
  return out;
}

std::wstring question_for(std::int32_t books) {
  ServerState state;
  state.texts = &system_texts();
  return wide(close_question(state, books));
}

RECT client_rect_of(HWND control, HWND form) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

struct MenuSearch {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK find_menu(HWND w, LPARAM param) {
  auto* s = reinterpret_cast<MenuSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  char cls[16] = "";
  GetClassNameA(w, cls, sizeof cls);
  if (owner == s->pid && std::string(cls) == "#32768" && IsWindowVisible(w)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

HWND popup_menu_of(DWORD pid) {
  MenuSearch search{pid, nullptr};
  EnumWindows(find_menu, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

DWORD close_requested_calls() {
  return lxdoubles::dword_or(HKEY_CURRENT_USER, lxdoubles::kHubKey, "CloseRequestedCalls", 0);
}

class LxServerSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    lxdoubles::reset();
    ASSERT_TRUE(lxdoubles::register_classes(lxtest::bin_dir() + "\\LxDoubles.dll"));
    lxdoubles::list_plugins({lxdoubles::kPlugInA});
    lxdoubles::configure_plugin(lxdoubles::kPlugInA, "no such window");
    lxdoubles::configure_plugin(lxdoubles::kDefaultPlugIn, "no such window");
    SetCursorPos(2, 2);
    ASSERT_TRUE(server_.start());
    ASSERT_NE(form_ = server_.wait_for_window(), nullptr) << "LxServer.exe did not come up";
    ASSERT_TRUE(wait_until([&] { return tray_icon_exists(form_); })) << "no tray icon";
  }

  void TearDown() override {
    lxdoubles::set_hub("ClientCount", 0);
    lxdoubles::set_hub("CloseRequested", 1);
    if (server_.running()) server_.wait_exit(5000);
    server_.kill();
    lxdoubles::unlist_plugins();
  }

  // The tray icon's callback as the shell sends it.
  void tray(UINT mouse_message) { PostMessageA(form_, kTrayCallback, 1, mouse_message); }

  // Right click on the icon, then the menu item at `index` (0 settings,
  // 2 about, 3 exit), chosen with the keyboard as a user could.
  void choose_from_menu(int index) {
    tray(WM_RBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(wait_until([&] { return (menu = popup_menu_of(server_.pid())) != nullptr; }))
        << "the tray menu did not pop up";
    const int downs = index >= 2 ? index : index + 1;  // the separator is skipped
    for (int i = 0; i < downs; ++i) PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(wait_until([&] { return popup_menu_of(server_.pid()) == nullptr; }));
  }

  // Exit from the menu with `books` connected: the close question must come
  // up with the text for that count. Returns its box, or null.
  HWND exit_with_books(std::int32_t books) {
    lxdoubles::set_hub("ClientCount", static_cast<DWORD>(books));
    choose_from_menu(3);
    std::vector<HWND> boxes;
    if (!wait_until([&] { return !(boxes = report_boxes(server_.pid())).empty(); })) {
      ADD_FAILURE() << "no close question";
      return nullptr;
    }
    EXPECT_NE(box_wtext(boxes[0]).find(question_for(books)), std::wstring::npos)
        << books << " books";
    return boxes[0];
  }

  void answer_no(HWND box) {
    PostMessageA(box, WM_COMMAND, IDNO, 0);
    ASSERT_TRUE(wait_until([&] { return report_boxes(server_.pid()).empty(); }));
  }

  ServerProcess server_;
  HWND form_ = nullptr;
};

}  // namespace

TEST_F(LxServerSettings, FormIsTheDesignedSettingsBox) {
  EXPECT_FALSE(IsWindowVisible(form_));
  RECT client;
  GetClientRect(form_, &client);
  EXPECT_EQ(client.right, 203);
  EXPECT_EQ(client.bottom, 171);
  const LONG style = GetWindowLongA(form_, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

  const struct {
    int id;
    RECT at;  // left, top, right, bottom in the form's client area
  } components[] = {
      {101, {2, 2, 63, 72}},        {kGroup, {1, 74, 201, 146}},   {kLabel, {11, 90, 186, 120}},
      {kOk, {2, 150, 64, 169}},     {kCancel, {140, 150, 202, 169}},
  };
  for (const auto& c : components) {
    HWND control = GetDlgItem(form_, c.id);
    ASSERT_NE(control, nullptr) << c.id;
    const RECT r = client_rect_of(control, form_);
    EXPECT_EQ(r.left, c.at.left) << c.id;
    EXPECT_EQ(r.top, c.at.top) << c.id;
    EXPECT_EQ(r.right, c.at.right) << c.id;
    EXPECT_EQ(r.bottom, c.at.bottom) << c.id;
  }
  EXPECT_EQ(text_of(GetDlgItem(form_, kOk)), L"OK");
  HWND box = GetDlgItem(form_, kIntervalBox);
  const RECT r = client_rect_of(box, form_);
  EXPECT_EQ(r.left, 9);
  EXPECT_EQ(r.top, 119);
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_EQ(SendMessageA(box, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), CB_ERR);
}

// Run by scripts/wine-tests under LANG=de_DE, da_DK, sv_SE, nb_NO and fi_FI
// as well; Norwegian and Finnish give English.
TEST_F(LxServerSettings, TextsFollowTheSystemLanguage) {
  // A language run whose locale is missing would check English twice.
  char lang[32] = "";
  GetEnvironmentVariableA("LANG", lang, sizeof lang);
  const struct {
    const char* prefix;
    LANGID primary;
  } runs[] = {{"de_", 7}, {"da_", 6}, {"sv_", 29}};
  for (const auto& run : runs) {
    if (std::string(lang).rfind(run.prefix, 0) == 0) {
      ASSERT_EQ(GetSystemDefaultLangID() & 0xFF, run.primary) << lang << ": locale missing?";
    }
  }

  const ServerTexts& expected = system_texts();
  EXPECT_EQ(text_of(GetDlgItem(form_, kGroup)), wide(expected.settings));
  EXPECT_EQ(text_of(GetDlgItem(form_, kLabel)), wide(expected.interval));
  EXPECT_EQ(text_of(GetDlgItem(form_, kCancel)), wide(expected.exit));
  EXPECT_EQ(text_of(GetDlgItem(form_, kIntervalBox)), wide(expected.interval_text));
  EXPECT_EQ(text_of(form_), L"Lexitip Server");  // never localised

  HWND box = exit_with_books(3);
  ASSERT_NE(box, nullptr);
  answer_no(box);
}

TEST_F(LxServerSettings, DoubleClickShowsTheFormAndOkHidesIt) {
  tray(WM_LBUTTONDOWN);
  tray(WM_MOUSEMOVE);
  Sleep(300);
  EXPECT_FALSE(IsWindowVisible(form_));
  tray(WM_LBUTTONDBLCLK);
  ASSERT_TRUE(wait_until([&] { return IsWindowVisible(form_) != FALSE; }));
  const LANGID primary = GetSystemDefaultLangID() & 0xFF;
  lxtest::save_screenshot_if_asked(
      form_, std::string("lxserver-settings-") +
                 (primary == 7 ? "de" : primary == 6 ? "da" : primary == 29 ? "sv" : "en"));
  PostMessageA(GetDlgItem(form_, kOk), BM_CLICK, 0, 0);
  ASSERT_TRUE(wait_until([&] { return !IsWindowVisible(form_); }));
  EXPECT_TRUE(server_.running());
  EXPECT_TRUE(tray_icon_exists(form_));
}

TEST_F(LxServerSettings, MenuShowsTheSettings) {
  choose_from_menu(0);
  ASSERT_TRUE(wait_until([&] { return IsWindowVisible(form_) != FALSE; }));
}

TEST_F(LxServerSettings, ExitAsksWhileBooksAreConnected) {
  HWND box = exit_with_books(1);
  ASSERT_NE(box, nullptr);
  answer_no(box);
  Sleep(300);
  ASSERT_TRUE(server_.running());

  box = exit_with_books(3);
  ASSERT_NE(box, nullptr);
  PostMessageA(box, WM_COMMAND, IDYES, 0);
  ASSERT_TRUE(server_.wait_exit(15000)) << "Yes did not close the server";
  EXPECT_EQ(server_.exit_code(), 0u);
  EXPECT_FALSE(tray_icon_exists(form_));
}

TEST_F(LxServerSettings, ExitButtonClosesWithoutBooks) {
  lxdoubles::set_hub("ClientCount", 0);
  tray(WM_LBUTTONDBLCLK);
  ASSERT_TRUE(wait_until([&] { return IsWindowVisible(form_) != FALSE; }));
  PostMessageA(GetDlgItem(form_, kCancel), BM_CLICK, 0, 0);
  ASSERT_TRUE(server_.wait_exit(15000));
  EXPECT_EQ(server_.exit_code(), 0u);
}

// The watch tick asks the hub for a close request each time, so the count
// of those calls shows the watch rate; compared with itself, not a clock.
TEST_F(LxServerSettings, FirstItemWatchesFasterAndTypedTextChangesNothing) {
  auto calls_during = [](DWORD ms) {
    const DWORD before = close_requested_calls();
    Sleep(ms);
    return close_requested_calls() - before;
  };
  const DWORD at_start = calls_during(2000);
  HWND box = GetDlgItem(form_, kIntervalBox);
  SetWindowTextA(box, "Very Quick");  // typed, not chosen
  PostMessageA(form_, WM_COMMAND, MAKEWPARAM(kIntervalBox, CBN_EDITCHANGE),
               reinterpret_cast<LPARAM>(box));
  const DWORD typed = calls_during(2000);
  SendMessageA(box, CB_SETCURSEL, 0, 0);
  PostMessageA(form_, WM_COMMAND, MAKEWPARAM(kIntervalBox, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(box));
  const DWORD chosen = calls_during(2000);
  ASSERT_GT(at_start, 0u);
  EXPECT_LT(typed, at_start * 2) << at_start << " then " << typed;
  EXPECT_GE(chosen, at_start * 2) << at_start << " then " << chosen;
}
