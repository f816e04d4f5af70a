// The scheduler's ring, cursor and task rules, tick by tick: no worker
// thread (the test plays it by calling tick()) and a clock the test sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "timer/timer_kernel.h"

namespace {

using zenkrn::timer::is_due;
using zenkrn::timer::Tick;
using zenkrn::timer::TimerKernel;
using zenkrn::timer::TTimerThread;
namespace r = zenkrn::timer;

// Tests on this fixture own a TimerKernel whose time moves and whose tasks run just when the test
// says so. add() registers tasks that call record(), which notes the value in calls and then runs
// the optional on_call hook, the place from which tests change the kernel in the middle of a tick.
// pass() drives tick() through one round of the ring, after which ring() and take_calls() give the
// order of tasks and of calls to compare. New tasks are linked in next to the cursor, so the
// expected orders depend on where it stands at the time.
class TimerKernelTest;
// A task callback is a plain function with one integer argument, so this pointer is how it finds
// the running fixture. SetUp must set it before a tick runs, as the callbacks use it unchecked.
TimerKernelTest* current = nullptr;

class TimerKernelTest : public ::testing::Test {
 public:
  void SetUp() override {
    current = this;
    // The lambda reads the member at each call, so a plain assignment to clock moves the kernel's
    // time from the next tick on.
    kernel.set_clock([this] { return clock; });
    kernel.set_start_threads(false);
  }
  void TearDown() override {
    // The kernel goes first, so that no task is left to call record() once current is null.
    kernel.destroy();
    current = nullptr;
  }

  static void ZENCALL record(std::int32_t value) {
    current->calls.push_back(value);
    // The value is already noted when the hook runs, so a hook that removes the task or destroys
    // the kernel still leaves its call in the list.
    if (current->on_call) current->on_call(value);
  }

  TTimerTask* add(std::int32_t value, std::uint32_t interval) {
    TTimerTask* handle = nullptr;
    // The ASSERT macros return without a value and so cannot be used in a function that returns
    // the handle.
    EXPECT_EQ(kernel.add_task(value, interval, &record, &handle), r::kOk);
    return handle;
  }

  // Plays the worker for one pass: ticks until the cursor is back at the
  // sentinel (or the kernel stops answering kMore).
  Tick pass() {
    Tick t;
    // Ends the loop after 10000 ticks, so a cursor that fails to reach the sentinel gives a wrong
    // answer, kMore, instead of a hanging test.
    int guard = 0;
    do {
      t = kernel.tick();
    } while (t == Tick::kMore && ++guard < 10000);
    return t;
  }

  // User values in ring order.
  std::vector<std::int32_t> ring() const {
    std::vector<std::int32_t> out;
    for (const TTimerTask* t : kernel.tasks()) out.push_back(t->user_value);
    return out;
  }

  std::vector<std::int32_t> take_calls() {
    std::vector<std::int32_t> out;
    // Swapping empties calls as well, so the next check sees just the calls made since this one.
    out.swap(calls);
    return out;
  }

  using Values = std::vector<std::int32_t>;

  TimerKernel kernel;
  // At 1000 a once task, whose last run is 0, is due at once for intervals up to 1000, while a
  // normal task counts its interval from here.
  std::uint32_t clock = 1000;
  std::vector<std::int32_t> calls;
  std::function<void(std::int32_t)> on_call;
};

// The subtraction wraps modulo 2^32: 4 - 4294967290 is 10, so an interval of 10 is due, while at 3
// the difference is 9 and it is not. Comparing now with last_run + interval would fail on such
// rows.
TEST(TimerDue, UnsignedDifferenceAcrossTheWrap) {
  struct Case {
    std::uint32_t now, last_run, interval;
    bool due;
  } cases[] = {
      {1000, 1000, 0, true},          {1009, 1000, 10, false},     {1010, 1000, 10, true},
      {4294967295u, 4294967290u, 5, true}, {3, 4294967290u, 10, false}, {4, 4294967290u, 10, true},
      {0, 4294967295u, 1, true},      {5, 0, 10, false},           {10, 0, 10, true},
      {4294967295u, 0, 4294967295u, true}, {4294967294u, 0, 4294967295u, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_due(c.now, c.last_run, c.interval), c.due)
        << "now " << c.now << " last " << c.last_run << " interval " << c.interval;
  }
}

// Initialising alone links a sentinel to itself and sets the cursor on it; the worker comes with
// the first task. A second call must keep the same sentinel, as a new one would lose the ring.
TEST_F(TimerKernelTest, SecondInitKeepsTheOneSentinel) {
  EXPECT_EQ(kernel.init_kernel(5), r::kOk);
  const TTimerTask* sentinel = kernel.sentinel();
  ASSERT_NE(sentinel, nullptr);
  EXPECT_EQ(sentinel->interval, 60000u);
  EXPECT_EQ(sentinel->last_run, 0u);
  EXPECT_EQ(sentinel->next, sentinel);
  EXPECT_EQ(sentinel->previous, sentinel);
  EXPECT_EQ(kernel.cursor(), sentinel);

  EXPECT_EQ(kernel.init_kernel(7), r::kOk);
  EXPECT_EQ(kernel.sentinel(), sentinel);
  EXPECT_TRUE(kernel.tasks().empty());
  EXPECT_FALSE(kernel.running());
  EXPECT_EQ(kernel.worker(), nullptr);
}

TEST_F(TimerKernelTest, FirstAddInitialisesAndStartsTheKernel) {
  TTimerTask* h = add(1, 25);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(kernel.initialised());
  EXPECT_TRUE(kernel.running());
  // The worker object exists and reports its state although thread starting is off, which lets
  // these tests check suspension and priority without a thread.
  ASSERT_NE(kernel.worker(), nullptr);
  EXPECT_FALSE(kernel.worker()->suspended());
  EXPECT_EQ(kernel.worker()->priority(), 3);
  EXPECT_EQ(kernel.task_count(), 1u);
  EXPECT_EQ(h->last_run, clock);
  EXPECT_EQ(h->interval, 25u);
  EXPECT_EQ(h->once, 0);
  EXPECT_EQ(h->busy, 0);
}

// With the cursor resting on the sentinel, a normal task goes right after it and a once task right
// before it. Adding 1, 2, 3 and then once 9 therefore gives 3, 2, 1, 9.
TEST_F(TimerKernelTest, NewTasksGoFirstAndOnceTasksLast) {
  add(1, 100);
  add(2, 100);
  add(3, 100);
  EXPECT_EQ(kernel.add_task_before_once(9, 100, &record), r::kOk);
  EXPECT_EQ(ring(), (Values{3, 2, 1, 9}));
  EXPECT_EQ(kernel.tasks().back()->once, 1);
  // A last run of 0 measures the once task's interval from counter zero, not from its
  // registration.
  EXPECT_EQ(kernel.tasks().back()->last_run, 0u);
}

TEST_F(TimerKernelTest, FirstCallComesOneIntervalAfterRegistration) {
  TTimerTask* h = add(1, 10);
  clock = 1009;
  EXPECT_EQ(pass(), Tick::kPassOver);
  EXPECT_TRUE(calls.empty());
  clock = 1010;
  pass();
  EXPECT_EQ(take_calls(), (Values{1}));
  // The last run becomes the time of the call, so at 1019 the difference is 9 again and the task
  // stays quiet.
  EXPECT_EQ(h->last_run, 1010u);
  clock = 1019;
  pass();
  EXPECT_TRUE(calls.empty());
}

TEST_F(TimerKernelTest, IntervalZeroIsCalledOnEveryPass) {
  add(1, 0);
  add(2, 1000);
  // The clock stands still at 1000: a difference of 0 satisfies interval 0 in each pass but not
  // interval 1000.
  for (int i = 0; i < 3; ++i) pass();
  EXPECT_EQ(take_calls(), (Values{1, 1, 1}));
}

TEST_F(TimerKernelTest, DueTasksKeepRunningAcrossTheCounterWrap) {
  clock = 4294967290u;
  add(1, 10);
  std::vector<std::uint32_t> called_at;
  on_call = [&](std::int32_t) { called_at.push_back(clock); };
  // The first call is due at 4294967290 + 10, which wraps to 4. After the call at 14 the next is
  // due at 24; the pass at 30 makes one late call.
  for (std::uint32_t t : {4294967295u, 0u, 3u, 4u, 13u, 14u, 30u}) {
    clock = t;
    pass();
  }
  EXPECT_EQ(called_at, (std::vector<std::uint32_t>{4, 14, 30}));
}

TEST_F(TimerKernelTest, OnceTaskWaitsWhileTheCounterIsBelowItsInterval) {
  // The once task counts from 0, so at 5 the difference is below its interval of 10, and at 10 it
  // is reached.
  clock = 5;
  add(1, 1000000);  // keeps the kernel busy, never due here
  ASSERT_EQ(kernel.add_task_before_once(9, 10, &record), r::kOk);
  pass();
  EXPECT_TRUE(calls.empty());
  clock = 10;
  pass();
  EXPECT_EQ(take_calls(), (Values{9}));
}

TEST_F(TimerKernelTest, OnceTaskIsGoneAfterItsOneCallWhateverItsInterval) {
  for (std::uint32_t interval : {0u, 1u, 10u, 60000u, 4294967295u}) {
    SCOPED_TRACE(interval);
    // SetUp installs the clock once per test, so these rounds rely on destroy() keeping it.
    kernel.destroy();
    clock = interval;  // due at once: last run is 0
    add(1, 4294967295u);
    ASSERT_EQ(kernel.add_task_before_once(9, interval, &record), r::kOk);
    pass();
    EXPECT_EQ(take_calls(), (Values{9}));
    EXPECT_EQ(ring(), (Values{1}));
    clock += interval;
    pass();
    pass();
    // With the largest interval the clock has moved far enough for task 1 to fall due too, so the
    // check rules out just the value 9.
    for (std::int32_t v : take_calls()) EXPECT_NE(v, 9);
  }
}

TEST_F(TimerKernelTest, RemoveClearsTheHandleAndASecondRemoveFindsNoTask) {
  TTimerTask* a = add(1, 10);
  add(2, 10);
  EXPECT_EQ(kernel.remove_task(&a), r::kOk);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(kernel.task_count(), 1u);
  EXPECT_EQ(ring(), (Values{2}));
  // The first removal set the handle to null, and a null handle gets the same answer as a null
  // pointer to one.
  EXPECT_EQ(kernel.remove_task(&a), r::kNoTask);
  EXPECT_EQ(kernel.remove_task(nullptr), r::kNoTask);
}

TEST_F(TimerKernelTest, HandlesThatAreNotLiveTasksAreRefused) {
  TTimerTask stranger{};
  TTimerTask* wild = &stranger;
  EXPECT_EQ(kernel.remove_task(&wild), r::kFailed);  // not even initialised
  TTimerTask* a = add(1, 10);
  // remove_task() clears the variable it is given, so this copy keeps the address of a task that
  // no longer exists.
  TTimerTask* stale = a;
  ASSERT_EQ(kernel.remove_task(&a), r::kOk);
  EXPECT_EQ(kernel.remove_task(&stale), r::kFailed);
  EXPECT_NE(stale, nullptr);  // left as the caller gave it
  EXPECT_EQ(kernel.remove_task(&wild), r::kFailed);
  EXPECT_EQ(kernel.set_speed(stale, 5), r::kFailed);
  EXPECT_EQ(kernel.set_speed(nullptr, 5), r::kFailed);
  // The sentinel is part of the ring but not a task; unlinking it would leave the cursor without
  // its resting place. The cast just gives the handle the type remove_task() takes.
  TTimerTask* sentinel = const_cast<TTimerTask*>(kernel.sentinel());
  EXPECT_EQ(kernel.remove_task(&sentinel), r::kFailed);
  EXPECT_EQ(kernel.task_count(), 0u);
}

TEST_F(TimerKernelTest, RemovingTheLastTaskSuspendsTheWorkerAndTheNextAddResumesIt) {
  TTimerTask* a = add(1, 10);
  TTimerTask* b = add(2, 10);
  ASSERT_EQ(kernel.remove_task(&a), r::kOk);
  EXPECT_FALSE(kernel.worker()->suspended());
  ASSERT_EQ(kernel.remove_task(&b), r::kOk);
  EXPECT_TRUE(kernel.worker()->suspended());
  // Suspending for lack of tasks is not a pause: running() stays true, and the next add needs no
  // run() to get the worker going.
  EXPECT_TRUE(kernel.running());
  add(3, 10);
  EXPECT_FALSE(kernel.worker()->suspended());
}

TEST_F(TimerKernelTest, OnceTaskIsCalledOnceFreedAndDoesNotSuspendOthers) {
  add(1, 1000);
  ASSERT_EQ(kernel.add_task_before_once(9, 0, &record), r::kOk);
  // A once task counts as a task until its call. Freeing it brings the count from 2 to 1, not to
  // 0, so the worker must stay awake.
  EXPECT_EQ(kernel.task_count(), 2u);
  pass();
  pass();
  EXPECT_EQ(take_calls(), (Values{9}));
  EXPECT_EQ(ring(), (Values{1}));
  EXPECT_EQ(kernel.task_count(), 1u);
  EXPECT_FALSE(kernel.worker()->suspended());
}

TEST_F(TimerKernelTest, OnceCallbackMayAddAnotherOnceTaskForTheNextPass) {
  add(1, 1000);
  ASSERT_EQ(kernel.add_task_before_once(9, 0, &record), r::kOk);
  // The cursor stands on task 9 during its callback, and a once task is linked right before the
  // cursor. Task 10 therefore lies behind the cursor and waits for the next pass; otherwise a
  // callback that keeps adding once tasks could hold one pass forever.
  on_call = [&](std::int32_t v) {
    if (v == 9) {
      EXPECT_EQ(kernel.add_task_before_once(10, 0, &record), r::kOk);
    }
  };
  pass();
  EXPECT_EQ(take_calls(), (Values{9}));
  pass();
  EXPECT_EQ(take_calls(), (Values{10}));
  pass();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(ring(), (Values{1}));
}

TEST_F(TimerKernelTest, CallbackRemovingItsOwnTaskNeitherSkipsNorFiresTheNext) {
  // Ring: 2, 1, once 9. Task 1 removes itself; the once task behind it must
  // still be called (not taken for the task that just ran).
  TTimerTask* h1 = add(1, 0);
  add(2, 0);
  ASSERT_EQ(kernel.add_task_before_once(9, 0, &record), r::kOk);
  on_call = [&](std::int32_t v) {
    if (v == 1) {
      EXPECT_EQ(kernel.remove_task(&h1), r::kOk);
    }
  };
  // The tick that runs task 1 must carry on from its successor although the task was freed under
  // it.
  pass();
  EXPECT_EQ(take_calls(), (Values{2, 1, 9}));
  EXPECT_EQ(ring(), (Values{2}));
  pass();
  EXPECT_EQ(take_calls(), (Values{2}));
}

TEST_F(TimerKernelTest, CallbacksRemovingOtherTasks) {
  struct Case {
    const char* name;
    std::int32_t remover;
    std::vector<std::int32_t> removed;
    Values first_pass, left;
  } cases[] = {
      {"the next one", 3, {2}, {3, 1}, {3, 1}},
      {"the one before", 2, {3}, {3, 2, 1}, {2, 1}},
      {"itself and the next", 3, {3, 2}, {3, 1}, {1}},
      {"everything", 2, {3, 2, 1}, {3, 2}, {}},
  };
  // The ring is 3, 2, 1 in each case. When 3 removes itself and 2, the cursor must land on 1; when
  // 2 removes all three, 1 is not called, the pass still ends and the worker is suspended.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.destroy();
    // Indexed by user value, so slot 0 stays unused.
    TTimerTask* h[4] = {};
    for (std::int32_t v = 1; v <= 3; ++v) h[v] = add(v, 0);
    on_call = [&](std::int32_t v) {
      if (v != c.remover) return;
      for (std::int32_t x : c.removed) EXPECT_EQ(kernel.remove_task(&h[x]), r::kOk);
    };
    EXPECT_EQ(pass(), Tick::kPassOver);
    EXPECT_EQ(take_calls(), c.first_pass);
    EXPECT_EQ(ring(), c.left);
    EXPECT_EQ(kernel.task_count(), c.left.size());
    EXPECT_EQ(kernel.worker()->suspended(), c.left.empty());
    // The hook refers to h and c of this round and must not outlive them.
    on_call = nullptr;
  }
}

TEST_F(TimerKernelTest, TasksAddedFromACallback) {
  add(1, 0);
  add(2, 0);
  bool first = true;
  on_call = [&](std::int32_t v) {
    if (v != 2 || !first) return;
    first = false;
    TTimerTask* h = nullptr;
    EXPECT_EQ(kernel.add_task(5, 0, &record, &h), r::kOk);          // right after the running one
    EXPECT_EQ(kernel.add_task_before_once(7, 0, &record), r::kOk);  // right before it
  };
  pass();
  // Task 5 lies ahead of the cursor and runs in this same pass; task 7 lies behind it and first
  // runs in the next one, which also frees it.
  EXPECT_EQ(take_calls(), (Values{2, 5, 1}));
  pass();
  EXPECT_EQ(take_calls(), (Values{7, 2, 5, 1}));
  EXPECT_EQ(ring(), (Values{2, 5, 1}));
}

TEST_F(TimerKernelTest, PauseInsideACallbackHoldsTheCursorUntilRun) {
  add(1, 0);
  add(2, 0);
  add(3, 0);
  const TTimerThread* worker = kernel.worker();
  on_call = [&](std::int32_t v) {
    if (v == 2) kernel.pause();
  };
  EXPECT_EQ(kernel.tick(), Tick::kMore);
  EXPECT_EQ(kernel.tick(), Tick::kMore);  // task 2 pauses; the cursor still moves on
  EXPECT_FALSE(kernel.worker()->running());
  // Task 2 has finished, so the cursor is on task 1, and ticks made while paused must leave it
  // there.
  const TTimerTask* held = kernel.cursor();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kernel.tick(), Tick::kPaused);
  EXPECT_EQ(kernel.cursor(), held);
  EXPECT_EQ(take_calls(), (Values{3, 2}));

  on_call = nullptr;
  kernel.run();
  EXPECT_EQ(kernel.worker(), worker);  // the same worker goes on
  EXPECT_TRUE(kernel.worker()->running());
  // Task 1 is the last in the ring, so the tick that calls it also brings the cursor back to the
  // sentinel and reports the end of the pass.
  EXPECT_EQ(kernel.tick(), Tick::kPassOver);
  EXPECT_EQ(take_calls(), (Values{1}));
}

TEST_F(TimerKernelTest, RunAfterPauseMakesTheWorkerFreshAgain) {
  add(1, 0);
  kernel.set_priority(5);
  kernel.suspend();
  kernel.pause();
  // After a pause, run() also undoes the suspension and puts the priority back from 5 to 3.
  kernel.run();
  EXPECT_TRUE(kernel.running());
  EXPECT_FALSE(kernel.worker()->suspended());
  EXPECT_EQ(kernel.worker()->priority(), 3);
}

TEST_F(TimerKernelTest, DestroyInsideACallbackEndsTheTickSafely) {
  add(1, 0);
  add(2, 0);
  on_call = [&](std::int32_t) { kernel.destroy(); };
  // Once the callback returns, the tick must not touch the freed ring, so it reports the pass as
  // over. The next tick finds no kernel and answers kPaused.
  EXPECT_EQ(kernel.tick(), Tick::kPassOver);
  EXPECT_FALSE(kernel.initialised());
  EXPECT_EQ(kernel.tick(), Tick::kPaused);
  EXPECT_EQ(take_calls(), (Values{2}));

  // Destroyed and built again from inside the callback.
  add(1, 0);
  add(2, 0);
  on_call = [&](std::int32_t v) {
    if (v != 2) return;
    kernel.destroy();
    TTimerTask* h = nullptr;
    EXPECT_EQ(kernel.add_task(8, 0, &record, &h), r::kOk);
  };
  // The new ring belongs to the next pass: this tick must neither follow the old links nor call
  // task 8. The one 8 in the list below comes from pass().
  kernel.tick();
  on_call = nullptr;
  EXPECT_EQ(ring(), (Values{8}));
  EXPECT_EQ(kernel.task_count(), 1u);
  pass();
  EXPECT_EQ(take_calls(), (Values{2, 8}));
}

void ZENCALL throwing(std::int32_t value) {
  current->calls.push_back(value);
  throw std::runtime_error("callback failed");
}

TEST_F(TimerKernelTest, ExceptionFromACallbackDoesNotHoldTheRing) {
  TTimerTask* h = nullptr;
  ASSERT_EQ(kernel.add_task(4, 0, &throwing, &h), r::kOk);
  add(3, 0);
  ASSERT_EQ(kernel.add_task_before_once(5, 0, &throwing), r::kOk);
  pass();
  EXPECT_EQ(take_calls(), (Values{3, 4, 5}));
  // The busy mark must be cleared after a throw as well, and the tick must move the cursor on and
  // free a once task just as after a normal return.
  EXPECT_EQ(h->busy, 0);
  EXPECT_EQ(ring(), (Values{3, 4}));  // the failed once task is gone too
  pass();
  EXPECT_EQ(take_calls(), (Values{3, 4}));
}

TEST_F(TimerKernelTest, TaskWithoutCallbackIsSkippedQuietly) {
  TTimerTask* h = nullptr;
  ASSERT_EQ(kernel.add_task(1, 0, nullptr, &h), r::kOk);
  add(2, 0);
  clock = 1005;
  pass();
  pass();
  EXPECT_EQ(take_calls(), (Values{2, 2}));
  // The visit still counts as a run, although there was nothing to call.
  EXPECT_EQ(h->last_run, 1005u);
}

TEST_F(TimerKernelTest, RefusedArguments) {
  // A once task does not set up the kernel as a normal one does. A normal add without a place for
  // the handle is refused before any set-up.
  EXPECT_EQ(kernel.add_task_before_once(1, 0, &record), r::kNotInitialised);
  EXPECT_EQ(kernel.add_task(1, 0, &record, nullptr), r::kFailed);
  EXPECT_FALSE(kernel.initialised());  // nothing was set up for it
  EXPECT_EQ(kernel.task_count(), 0u);
}

TEST_F(TimerKernelTest, SetTimerSpeedTakesEffectAtTheNextVisit) {
  TTimerTask* h = add(1, 1000);
  EXPECT_EQ(kernel.set_speed(h, 5), r::kOk);
  EXPECT_EQ(h->interval, 5u);
  // The new interval counts from the old last run: 1005 - 1000 reaches 5, with no fresh start at
  // the change.
  clock = 1005;
  pass();
  EXPECT_EQ(take_calls(), (Values{1}));
}

TEST_F(TimerKernelTest, SleepTimeIsReturnedAndResetByDestroy) {
  EXPECT_EQ(kernel.sleep_time(), 1u);
  EXPECT_EQ(kernel.set_sleep_time(40), 40u);
  EXPECT_EQ(kernel.set_sleep_time(0xFFFFFFFFu), 0xFFFFFFFFu);
  EXPECT_EQ(kernel.sleep_time(), 0xFFFFFFFFu);
  add(1, 0);
  kernel.destroy();
  EXPECT_EQ(kernel.sleep_time(), 1u);
}

TEST_F(TimerKernelTest, PriorityReachesTheWorkerInItsLowByte) {
  kernel.set_priority(5);  // no worker yet: nothing to set
  add(1, 0);
  EXPECT_EQ(kernel.worker()->priority(), 3);
  // 0x106 has the low byte 6, and that is what the worker gets. The 5 set before there was a
  // worker is not remembered, so it began at 3.
  kernel.set_priority(0x106);
  EXPECT_EQ(kernel.worker()->priority(), 6);
  kernel.set_priority(7);  // not a priority: ignored
  EXPECT_EQ(kernel.worker()->priority(), 6);
  kernel.suspend();
  kernel.set_priority(1);
  EXPECT_EQ(kernel.worker()->priority(), 1);
  EXPECT_TRUE(kernel.worker()->suspended());
  kernel.resume();
  EXPECT_FALSE(kernel.worker()->suspended());
}

TEST_F(TimerKernelTest, OneHandOverRunsTicksUntilTheWorkerMustStop) {
  struct Case {
    const char* name;
    std::uint32_t budget_us;
    std::function<void(TimerKernel&)> in_second_callback;
    Tick answer;
    Values called;
  } cases[] = {
      {"a whole pass", 1000000, nullptr, Tick::kPassOver, {3, 2, 1}},
      {"paused", 1000000, [](TimerKernel& k) { k.pause(); }, Tick::kPaused, {3, 2}},
      {"suspended", 1000000, [](TimerKernel& k) { k.suspend(); }, Tick::kMore, {3, 2}},
      {"destroyed", 1000000, [](TimerKernel& k) { k.destroy(); }, Tick::kPassOver, {3, 2}},
      {"no budget", 0, nullptr, Tick::kMore, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.destroy();
    kernel.set_batch_budget(c.budget_us);
    for (std::int32_t v = 1; v <= 3; ++v) add(v, 0);
    on_call = [&](std::int32_t v) {
      if (v == 2 && c.in_second_callback) c.in_second_callback(kernel);
    };
    // The second callback is task 2 in the ring 3, 2, 1. A suspended worker leaves task 1 for
    // later, hence kMore, and a budget of 0 still lets one tick through.
    EXPECT_EQ(kernel.run_ticks(), c.answer);
    EXPECT_EQ(take_calls(), c.called);
    on_call = nullptr;
  }
}

TEST_F(TimerKernelTest, DestroyFreesEverythingAndTheKernelCanStartAgain) {
  add(1, 0);
  add(2, 0);
  ASSERT_EQ(kernel.add_task_before_once(3, 0, &record), r::kOk);
  kernel.destroy();
  EXPECT_FALSE(kernel.initialised());
  EXPECT_FALSE(kernel.running());
  EXPECT_EQ(kernel.worker(), nullptr);
  EXPECT_EQ(kernel.task_count(), 0u);
  kernel.destroy();  // twice is harmless
  kernel.pause();
  kernel.suspend();
  kernel.resume();
  // Without a ring run() must not start a worker; the add below builds the kernel anew.
  kernel.run();  // not initialised: nothing
  EXPECT_FALSE(kernel.running());
  add(4, 0);
  pass();
  EXPECT_EQ(take_calls(), (Values{4}));
}

}  // namespace
