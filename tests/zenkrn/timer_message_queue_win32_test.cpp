// The timer-task exports on a real Windows message queue: ticks arrive only
// through the thread's messages, including a modal message box's loop.
#include <windows.h>
#undef DeleteFile
#undef CopyFile

#include <gtest/gtest.h>

#include <cstdint>

#include "timer_recording_fixture.h"
#include "zenkrn.h"

namespace {

using timer_test::pump_for;
using timer_test::pump_until;
using TimerMessageQueueTest = timer_test::RecordingTimerTest;

// One test pauses the kernel from a callback, opens a message box and counts the calls made while
// the box's own loop pumps; close_box_timer finds the box among the thread's windows and answers
// it. The other shows that callbacks wait for the host to dispatch messages, and its exit code
// tells who ended the loop: 0 from the callback, 1 from quit_timer.
BOOL CALLBACK close_message_box(HWND window, LPARAM) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (lstrcmpA(name, "#32770") == 0) PostMessageA(window, WM_COMMAND, IDOK, 0);
  return TRUE;
}

void CALLBACK close_box_timer(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), close_message_box, 0);
}

void CALLBACK quit_timer(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); }

TEST_F(TimerMessageQueueTest, PauseMessageBoxRunFromACallback) {
  TTimerTask* a = nullptr;
  TTimerTask* b = nullptr;
  ASSERT_EQ(AddTimerTask(1, 1, &record, &a), 1);
  ASSERT_EQ(AddTimerTask(2, 1, &record, &b), 1);
  int during_box = -1;
  int box_result = 0;
  on_call = [&](int32_t v) {
    // record() counts before it calls the hook, so this holds on the third call of task 1 and the
    // box opens once.
    if (v != 1 || calls[1] != 3) return;
    PauseKernel();
    const int before = calls[2];
    // A timer without a window posts to the thread's queue, so the box's modal loop dispatches it.
    UINT_PTR timer = SetTimer(nullptr, 0, 100, close_box_timer);
    box_result = MessageBoxA(nullptr, "Paused", "Timer tasks", MB_OK);
    KillTimer(nullptr, timer);
    during_box = calls[2] - before;
    RunKernel();
  };
  EXPECT_TRUE(pump_until([&] { return calls[1] >= 8 && calls[2] >= 8; }));
  EXPECT_EQ(box_result, IDOK);
  EXPECT_EQ(during_box, 0);
}

TEST_F(TimerMessageQueueTest, TicksArriveOnlyThroughTheHostsMessageLoop) {
  TTimerTask* a = nullptr;
  ASSERT_EQ(AddTimerTask(1, 1, &record, &a), 1);
  Sleep(30);  // not pumping: nothing may run
  EXPECT_EQ(calls[1], 0);

  on_call = [&](int32_t) {
    if (calls[1] == 5) PostQuitMessage(0);
  };
  UINT_PTR guard = SetTimer(nullptr, 0, timer_test::kPatienceMs, quit_timer);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  KillTimer(nullptr, guard);
  // GetMessageA returns 0 for the quit message, whose wParam carries the exit code.
  EXPECT_EQ(msg.wParam, 0u) << "gave up waiting";
  EXPECT_GE(calls[1], 5);
}

}  // namespace
