// Measures how late timer-task callbacks run. Each task has a 1 ms interval;
// a call is late by the time between two calls of the same task beyond the
// interval (never below zero). Prints median, 99th percentile and maximum
// per task count. Usage: timer_lateness [seconds per run, default 2; 0.5
// with ZEN_BENCH_QUICK]
// The anchor is a thread that sleeps 1 ms at a time (std::this_thread::
// sleep_for), measured the same way: what plain sleeping on this system gives.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench_result.h"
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

struct Lateness {
  double median, p99;
};

// Lateness of a thread that sleeps 1 ms at a time, for `seconds`.
Lateness sleep_anchor(double seconds) {
  std::vector<double> late;
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  Clock::time_point last = Clock::now();
  while (last < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kIntervalMs));
    const Clock::time_point now = Clock::now();
    late.push_back(std::max(0.0, std::chrono::duration<double, std::milli>(now - last).count() - kIntervalMs));
    last = now;
  }
  std::sort(late.begin(), late.end());
  return {percentile(late, 0.5), percentile(late, 0.99)};
}

bool run(int tasks, double seconds, const Lateness& anchor) {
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
  const double p99 = percentile(sorted, 0.99);
  std::printf("%5d  %9zu  %12.1f  %9.3f  %9.3f  %9.3f\n", tasks, sorted.size(), calls_per_task_per_s,
              percentile(sorted, 0.5), p99, sorted.empty() ? 0.0 : sorted.back());
  // A lateness below a microsecond counts as one: the ratio stays finite.
  bench::result("timer.tasks-" + std::to_string(tasks), bench::text("p99 late %.3f ms", p99),
                bench::text("sleep_for 1 ms p99 late %.3f ms", anchor.p99),
                std::max(anchor.p99, 0.001) / std::max(p99, 0.001));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const double fallback = bench::quick() ? 0.5 : 2.0;
  double seconds = argc > 1 ? std::atof(argv[1]) : fallback;
  if (!(seconds > 0)) seconds = fallback;
  const Lateness anchor = sleep_anchor(seconds);
  std::printf("lateness of 1 ms timer tasks, %.1f s per run (ms)\n", seconds);
  std::printf("anchor, sleep_for(1 ms) in a loop: median %.3f, p99 %.3f\n", anchor.median, anchor.p99);
  std::printf("tasks      calls  calls/task/s     median        p99        max\n");
  for (int tasks : {1, 50, 500}) {
    if (!run(tasks, seconds, anchor)) return 1;
  }
  return 0;
}
