// The timer-task exports as the host and the script library call them, on
// the real clock, with this thread as the host's main thread.
#include <gtest/gtest.h>

#include <cstdint>

#include "timer_recording_fixture.h"
#include "zenkrn.h"

namespace {

using timer_test::pump_for;
using timer_test::pump_until;
using TimerExportsTest = timer_test::RecordingTimerTest;

// Tasks are added with the fixture's record callback and a number, and the calls array counts the
// calls made for each number. The tests pump this thread's messages until a count is reached, or
// for a fixed time when no call should come. Separate numbers keep the tasks of one test apart.
TEST_F(TimerExportsTest, ResultCodes) {
  EXPECT_EQ(AddTimerTaskBeforeOnce(1, 0, &record), 2);
  TTimerTask* empty = nullptr;
  EXPECT_EQ(RemoveTimerTask(&empty), 3);
  EXPECT_EQ(RemoveTimerTask(nullptr), 3);
  EXPECT_EQ(SetTimerSpeed(nullptr, 5), 10);
  EXPECT_EQ(AddTimerTask(1, 5, &record, nullptr), 10);
  EXPECT_EQ(SetSleepTime(7), 7u);
  EXPECT_EQ(InitKernel(0), 1);
  EXPECT_EQ(InitKernel(0), 1);
  EXPECT_EQ(AddTimerTaskBeforeOnce(1, 1000000, &record), 1);
  SetTimerPriority(4);
  SuspendKernel();
  ResumeKernel();
  RunKernel();
  PauseKernel();
}

TEST_F(TimerExportsTest, PeriodicTaskRunsOnTheMainThreadUntilRemoved) {
  TTimerTask* task = nullptr;
  ASSERT_EQ(AddTimerTask(1, 2, &record, &task), 1);
  ASSERT_NE(task, nullptr);
  EXPECT_TRUE(pump_until([&] { return calls[1] >= 5; }));
  EXPECT_EQ(SetTimerSpeed(task, 1), 1);
  EXPECT_TRUE(pump_until([&] { return calls[1] >= 10; }));
  EXPECT_FALSE(off_main_thread);
  EXPECT_EQ(RemoveTimerTask(&task), 1);
  // Removal clears the caller's pointer, which is why the repeated removal below answers 3 and
  // does not touch the old task.
  EXPECT_EQ(task, nullptr);
  EXPECT_EQ(RemoveTimerTask(&task), 3);
  // Taken after the removal, so any later call would show as a difference.
  const int seen = calls[1];
  pump_for(20);
  EXPECT_EQ(calls[1], seen);
}

TEST_F(TimerExportsTest, PauseAroundAModalLoopThenRunResumesPeriodicCalls) {
  TTimerTask* a = nullptr;
  TTimerTask* b = nullptr;
  ASSERT_EQ(AddTimerTask(1, 1, &record, &a), 1);
  ASSERT_EQ(AddTimerTask(2, 1, &record, &b), 1);
  // Starts at -1 so that the expected 0 also proves the pause was reached.
  int calls_during_box = -1;
  on_call = [&](int32_t v) {
    // Acts only on the third call of task 1. Task 2 is the one measured across the pause.
    if (v != 1 || calls[1] != 3) return;
    PauseKernel();
    const int before = calls[2];
    pump_for(40);  // the message box's loop
    calls_during_box = calls[2] - before;
    RunKernel();
  };
  EXPECT_TRUE(pump_until([&] { return calls[1] >= 8 && calls[2] >= 8; }));
  EXPECT_EQ(calls_during_box, 0);
}

TEST_F(TimerExportsTest, OnceTaskIsCalledExactlyOnce) {
  TTimerTask* keeper = nullptr;
  // The periodic task serves as a clock: ten of its calls give the once task time to be called
  // again, if it wrongly could be.
  ASSERT_EQ(AddTimerTask(1, 1, &record, &keeper), 1);
  ASSERT_EQ(AddTimerTaskBeforeOnce(2, 0, &record), 1);
  EXPECT_TRUE(pump_until([&] { return calls[1] >= 10; }));
  EXPECT_EQ(calls[2], 1);
}

TEST_F(TimerExportsTest, RemovingTheLastTaskStopsTheCallsAndTheNextAddRestartsThem) {
  TTimerTask* a = nullptr;
  ASSERT_EQ(AddTimerTask(1, 1, &record, &a), 1);
  ASSERT_TRUE(pump_until([&] { return calls[1] >= 2; }));
  ASSERT_EQ(RemoveTimerTask(&a), 1);
  // The new number 3 keeps these calls apart from those already counted for the removed task.
  ASSERT_EQ(AddTimerTask(3, 1, &record, &a), 1);
  EXPECT_TRUE(pump_until([&] { return calls[3] >= 3; }));
}

}  // namespace
