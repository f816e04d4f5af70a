// A fixture for the timer-task export tests: a fresh kernel per test and a
// callback that counts its calls by value (low three bits) and notes any
// call that arrives off the test's own thread.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <thread>

#include "timer_test_util.h"
#include "zenkrn.h"

namespace timer_test {

class RecordingTimerTest : public ::testing::Test {
 public:
  void SetUp() override {
    current() = this;
    main_thread = std::this_thread::get_id();
    DestroyKernel();
  }
  void TearDown() override {
    DestroyKernel();
    pump_for(5);
    current() = nullptr;
  }

  static void ZENCALL record(int32_t value) {
    RecordingTimerTest* t = current();
    if (!t) return;
    if (std::this_thread::get_id() != t->main_thread) t->off_main_thread = true;
    ++t->calls[value & 7];
    if (t->on_call) t->on_call(value);
  }

  std::thread::id main_thread;
  int calls[8] = {};
  bool off_main_thread = false;
  std::function<void(int32_t)> on_call;

 private:
  static RecordingTimerTest*& current() {
    static RecordingTimerTest* test = nullptr;
    return test;
  }
};

}  // namespace timer_test
