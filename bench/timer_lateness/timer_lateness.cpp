// Measures how late timer-task callbacks run. Each task has a 1 ms interval;
// a call is late by the time between two calls of the same task beyond the
// interval (never below zero). Prints median, 99th percentile and maximum
// per task count. Usage: timer_lateness [seconds per run, default 2]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/main_thread.h"
#include "zenkrn.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kIntervalMs = 1;

std::vector<Clock::time_point> g_last;
std::vector<double> g_lateness_ms;
bool g_measuring = false;

void ZENCALL on_tick(int32_t index) {
  const Clock::time_point now = Clock::now();
  Clock::time_point& last = g_last[static_cast<std::size_t>(index)];
  if (g_measuring && last != Clock::time_point{}) {
    const double gap_ms = std::chrono::duration<double, std::milli>(now - last).count();
    g_lateness_ms.push_back(std::max(0.0, gap_ms - kIntervalMs));
  }
  last = now;
}

double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  std::size_t i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(i, sorted.size() - 1)];
}

void pump(double seconds) {
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  while (Clock::now() < end) platform::pump_main_thread(1);
}

bool run(int tasks, double seconds) {
  DestroyKernel();
  g_last.assign(static_cast<std::size_t>(tasks), Clock::time_point{});
  g_lateness_ms.clear();
  g_lateness_ms.reserve(static_cast<std::size_t>(seconds * 1000 * 2) + 1000);
  std::vector<TTimerTask*> handles(static_cast<std::size_t>(tasks), nullptr);
  for (int i = 0; i < tasks; ++i) {
    if (AddTimerTask(i, kIntervalMs, &on_tick, &handles[static_cast<std::size_t>(i)]) != 1) {
      std::fprintf(stderr, "AddTimerTask failed\n");
      return false;
    }
  }
  g_measuring = false;
  pump(0.2);  // warm-up: first calls and caches
  g_measuring = true;
  pump(seconds);
  g_measuring = false;
  for (TTimerTask*& h : handles) RemoveTimerTask(&h);
  DestroyKernel();

  std::vector<double> sorted = g_lateness_ms;
  std::sort(sorted.begin(), sorted.end());
  const double calls_per_task_per_s = static_cast<double>(sorted.size()) / tasks / seconds;
  std::printf("%5d  %9zu  %12.1f  %9.3f  %9.3f  %9.3f\n", tasks, sorted.size(), calls_per_task_per_s,
              percentile(sorted, 0.5), percentile(sorted, 0.99), sorted.empty() ? 0.0 : sorted.back());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  if (!(seconds > 0)) seconds = 2.0;
  std::printf("lateness of 1 ms timer tasks, %.1f s per run (ms)\n", seconds);
  std::printf("tasks      calls  calls/task/s     median        p99        max\n");
  for (int tasks : {1, 50, 500}) {
    if (!run(tasks, seconds)) return 1;
  }
  return 0;
}
