// The real worker thread handing ticks to this (the main) thread: who runs
// the callbacks, how pausing, suspending and destroying stop the hand-overs,
// and that there is only ever one worker. Waits are generous; nothing here
// asserts a tight time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "timer/timer_kernel.h"
#include "timer_test_util.h"

namespace {

using timer_test::pump_for;
using timer_test::pump_until;
using timer_test::wait_until;
using zenkrn::timer::TimerKernel;
using zenkrn::timer::TTimerThread;
namespace r = zenkrn::timer;

// A real worker hands ticks over and the test's thread runs them while it pumps, so the tests
// alternate between pump_until() or pump_for(), which let callbacks run, and plain sleeping, which
// does not. record() counts calls by value and flags those that arrive on another thread or inside
// another callback. Tests of stopping compare kernel.ticks() before and after a stretch of
// pumping. SetUp and TearDown both wait for the number of live workers to reach zero, which makes
// the later checks for exactly one worker meaningful.
class TimerWorkerTest;
TimerWorkerTest* current = nullptr;

class TimerWorkerTest : public ::testing::Test {
 public:
  void SetUp() override {
    current = this;
    main_thread = std::this_thread::get_id();
    // Workers of earlier tests end on their own after destroy().
    ASSERT_TRUE(wait_until([] { return TTimerThread::alive() == 0; }));
  }
  void TearDown() override {
    kernel.destroy();
    EXPECT_TRUE(wait_until([] { return TTimerThread::alive() == 0; }));
    current = nullptr;
  }

  static void ZENCALL record(std::int32_t value) {
    TimerWorkerTest* t = current;
    if (std::this_thread::get_id() != t->main_thread) t->off_main_thread = true;
    // fetch_add returns the count before this call, so anything but 0 means another callback has
    // not returned yet, be it nested through pumping or on another thread.
    if (t->inside.fetch_add(1) != 0) t->overlapped = true;
    ++t->calls[value & 3];
    if (t->on_call) t->on_call(value);
    t->inside.fetch_sub(1);
  }

  TTimerTask* add(std::int32_t value, std::uint32_t interval) {
    TTimerTask* handle = nullptr;
    EXPECT_EQ(kernel.add_task(value, interval, &record, &handle), r::kOk);
    return handle;
  }

  int total() const { return calls[0] + calls[1] + calls[2] + calls[3]; }

  TimerKernel kernel;
  std::thread::id main_thread;
  int calls[4] = {};
  std::atomic<int> inside{0};
  bool overlapped = false;
  bool off_main_thread = false;
  std::function<void(std::int32_t)> on_call;
};

TEST_F(TimerWorkerTest, CallbacksRunOnTheMainThreadOneAtATime) {
  add(1, 0);
  add(2, 0);
  add(3, 1);
  EXPECT_TRUE(pump_until([&] { return calls[1] >= 20 && calls[2] >= 20 && calls[3] >= 3; }));
  EXPECT_FALSE(off_main_thread);
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(TTimerThread::alive(), 1);
}

TEST_F(TimerWorkerTest, NothingRunsWhileTheMainThreadDoesNotPump) {
  add(1, 0);
  // Gives the worker time to offer its first tick, which then has to wait until the loop below
  // pumps.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(total(), 0);
  EXPECT_TRUE(pump_until([&] { return total() > 0; }));
}

TEST_F(TimerWorkerTest, PauseFromACallbackThenRunKeepsOneWorkerAndNoEmptyTicks) {
  add(1, 0);
  add(2, 0);
  const TTimerThread* worker = kernel.worker();
  std::uint64_t ticks_while_paused = 0;
  on_call = [&](std::int32_t v) {
    // Holds on the third call of task 2 alone, so the pause happens once although the hook stays
    // set.
    if (v != 2 || calls[2] != 3) return;
    // As the script library around a message box: pause, let the main
    // thread pump a while (the box's own loop), run again.
    kernel.pause();
    const std::uint64_t before = kernel.ticks();
    // This pumps inside a running callback. A tick delivered here would enter record() a second
    // time and set overlapped.
    pump_for(40);
    ticks_while_paused = kernel.ticks() - before;
    kernel.run();
  };
  EXPECT_TRUE(pump_until([&] { return calls[2] >= 10; }));
  EXPECT_EQ(ticks_while_paused, 0u);
  EXPECT_EQ(kernel.worker(), worker);
  EXPECT_EQ(TTimerThread::alive(), 1);
  EXPECT_FALSE(overlapped);
}

TEST_F(TimerWorkerTest, PausedWorkerWaitsUntilRun) {
  add(1, 0);
  on_call = [&](std::int32_t) {
    if (calls[1] == 2) kernel.pause();
  };
  ASSERT_TRUE(pump_until([&] { return calls[1] >= 2; }));
  pump_for(20);  // the tick in flight when pausing may still arrive
  const std::uint64_t ticks = kernel.ticks();
  pump_for(40);
  // One tick may have been handed over already when the pause came. It may be counted, but it must
  // not call the task, so calls[1] stays at 2.
  EXPECT_LE(kernel.ticks() - ticks, 1u);
  EXPECT_EQ(calls[1], 2);
  on_call = nullptr;
  kernel.run();
  EXPECT_TRUE(pump_until([&] { return calls[1] >= 5; }));
  EXPECT_EQ(TTimerThread::alive(), 1);
}

TEST_F(TimerWorkerTest, WorkerSuspendedAtZeroTasksHandsNothingOverUntilTheNextAdd) {
  TTimerTask* h = add(1, 0);
  ASSERT_TRUE(pump_until([&] { return calls[1] >= 2; }));
  ASSERT_EQ(kernel.remove_task(&h), r::kOk);
  pump_for(20);
  const std::uint64_t ticks = kernel.ticks();
  pump_for(40);
  // Removing the last task suspends the worker, with the same allowance for one tick under way.
  EXPECT_LE(kernel.ticks() - ticks, 1u);
  add(2, 0);
  EXPECT_TRUE(pump_until([&] { return calls[2] >= 3; }));
}

TEST_F(TimerWorkerTest, ShorterSleepTimeWakesASleepingWorker) {
  // Ten minutes is far beyond the 5 second patience of pump_until(), so the calls after the change
  // can come just from waking the worker, not from its sleep running out.
  kernel.set_sleep_time(600000);
  add(1, 0);
  ASSERT_TRUE(pump_until([&] { return calls[1] >= 1; }));
  pump_for(20);
  EXPECT_EQ(calls[1], 1);  // asleep after its first pass
  EXPECT_EQ(kernel.set_sleep_time(1), 1u);
  EXPECT_TRUE(pump_until([&] { return calls[1] >= 5; }));
}

TEST_F(TimerWorkerTest, DestroyEndsTheWorkerWhereverItWaits) {
  struct Case {
    const char* name;
    std::function<void(TimerWorkerTest&)> setup;
  } cases[] = {
      {"waiting for the main thread", [](TimerWorkerTest& t) {
         t.add(1, 0);
         // Sleeping without pumping leaves the worker's tick undelivered while destroy() is
         // called.
         std::this_thread::sleep_for(std::chrono::milliseconds(10));
       }},
      {"asleep between passes", [](TimerWorkerTest& t) {
         t.kernel.set_sleep_time(600000);
         t.add(1, 0);
         pump_until([&] { return t.calls[1] >= 1; });
       }},
      {"paused", [](TimerWorkerTest& t) {
         t.add(1, 0);
         t.kernel.pause();
       }},
      {"suspended", [](TimerWorkerTest& t) {
         t.add(1, 0);
         t.kernel.suspend();
       }},
      {"from inside a callback", [](TimerWorkerTest& t) {
         t.on_call = [&t](std::int32_t) { t.kernel.destroy(); };
         t.add(1, 0);
         pump_until([&] { return !t.kernel.initialised(); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup(*this);
    // In the last case the callback has destroyed the kernel already, so this call also covers a
    // repeated destroy.
    kernel.destroy();
    pump_for(5);
    EXPECT_TRUE(wait_until([] { return TTimerThread::alive() == 0; }));
    on_call = nullptr;
  }
}

TEST_F(TimerWorkerTest, DueTasksKeepComingAcrossTheCounterWrap) {
  // Starts at 4294967255, which task 1 takes as its last run. Four steps of 10 reach 4294967295,
  // the fifth wraps to 9 and the eighth ends at 39.
  std::atomic<std::uint32_t> clock{4294967295u - 40};
  kernel.set_clock([&] { return clock.load(); });
  add(1, 10);
  std::uint32_t last_seen = 0;
  on_call = [&](std::int32_t) { last_seen = clock.load(); };
  // Each round moves the clock 10 ms on and waits for the call that follows.
  for (int round = 1; round <= 8; ++round) {
    clock += 10;
    const std::uint32_t now = clock.load();
    ASSERT_TRUE(pump_until([&] { return calls[1] >= round; })) << "round " << round;
    // Just this thread moves the clock, and it does so between rounds, so the callback must have
    // seen the very value set above.
    EXPECT_EQ(last_seen, now);
  }
  EXPECT_LT(clock.load(), 100u);  // it did wrap
}

}  // namespace
