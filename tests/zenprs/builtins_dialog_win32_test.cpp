// The message dialog on the real system: a modal box that a helper thread
// reads and answers, with zenkrn's timer tasks paused while it is up.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "builtins_test_helpers.h"
#include "zenkrn.h"

using namespace builtintest;
using namespace zenprs::builtins;

namespace {

// A message box of this process; any title when `title` is null.
HWND find_box(const char* title) {
  HWND w = nullptr;
  while ((w = FindWindowExA(nullptr, w, "#32770", title)) != nullptr) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == GetCurrentProcessId()) return w;
  }
  return nullptr;
}

struct BoxSeen {
  bool found = false;
  std::string text;
};

// Waits for the box titled `title`, records its text, runs `while_shown`,
// then presses `button`. A box that never shows up under that title is
// cancelled after a while, so a wrong title fails the test instead of
// hanging it.
std::thread answer_box(const char* title, int button, BoxSeen& seen,
                       std::function<void()> while_shown = {}) {
  return std::thread([=, &seen] {
    HWND box = nullptr;
    for (int i = 0; i < 1000 && !box; ++i) {
      box = find_box(title);
      if (!box) Sleep(10);
    }
    if (!box) {
      if (HWND other = find_box(nullptr)) PostMessageA(other, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    seen.found = true;
    char text[256] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message's static control
    seen.text = text;
    if (while_shown) while_shown();
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
  });
}

bool pump_until(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 10000) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    if (done()) return true;
    Sleep(1);
  }
  return done();
}

std::atomic<int> ticks{0};
void ZENCALL count_tick(int32_t) { ++ticks; }

}  // namespace

TEST(BuiltinDialogWin32, AnswersTheButtonPressed) {
  BuiltinContext context;
  BoxSeen seen;
  std::thread helper = answer_box("Confirm", IDNO, seen);
  TValue r = call(context, kDialog, {text("Save changes?"), integer(3), integer(4)});
  helper.join();
  EXPECT_TRUE(seen.found);
  EXPECT_EQ(seen.text, "Save changes?");
  EXPECT_EQ(r.kind, ValueKind::Integer);
  EXPECT_EQ(r.number, 7);
}

// Each box costs Wine about two seconds without a window manager, so this
// one also checks the title of a box without an icon: the program's name.
TEST(BuiltinDialogWin32, TimerTasksWaitWhileTheBoxIsUp) {
  BuiltinContext context;
  context.kernel.pause = [] { PauseKernel(); };
  context.kernel.resume = [] { RunKernel(); };
  DestroyKernel();
  ticks = 0;
  TTimerTask* task = nullptr;
  ASSERT_EQ(AddTimerTask(0, 5, &count_tick, &task), 1);
  ASSERT_TRUE(pump_until([] { return ticks >= 3; }));

  int during_box = -1;
  BoxSeen seen;
  std::thread helper = answer_box("zenprs_tests", IDOK, seen, [&] {
    const int before = ticks;
    Sleep(300);  // the box's own loop dispatches messages meanwhile
    during_box = ticks - before;
  });
  TValue r = call(context, kDialog, {text("Paused?"), integer(4), integer(1)});
  helper.join();
  EXPECT_TRUE(seen.found);
  EXPECT_EQ(r.number, 1);
  EXPECT_LE(during_box, 1);  // at most a tick already on its way

  const int after = ticks;
  EXPECT_TRUE(pump_until([after] { return ticks >= after + 3; }));
  EXPECT_EQ(RemoveTimerTask(&task), 1);
  DestroyKernel();
}
