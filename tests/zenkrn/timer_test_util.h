// Helpers shared by the timer-task tests: a main-thread loop that runs the
// ticks handed over to it, and waiting with a generous deadline.
#pragma once
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/main_thread.h"

namespace timer_test {

// Generous: these bound waits for things that normally take milliseconds.
constexpr std::uint32_t kPatienceMs = 5000;

// Runs the main thread's loop until done() holds or the deadline passes.
template <class Done>
bool pump_until(Done done, std::uint32_t timeout_ms = kPatienceMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    platform::pump_main_thread(5);
  }
  return true;
}

// Runs the main thread's loop for about ms milliseconds.
inline void pump_for(std::uint32_t ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) platform::pump_main_thread(1);
}

// Waits (without pumping) until done() holds or the deadline passes.
template <class Done>
bool wait_until(Done done, std::uint32_t timeout_ms = kPatienceMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace timer_test
