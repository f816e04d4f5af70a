// 1. Frame composition: a 1024 x 768 frame made of a background fill, 50
//    keyed 64 x 64 sprites (DDBlt, transparent) and 10 sprites blended at
//    mode 150 (_DDBitBltFast). Prints frames per second, with and without
//    presenting the frame (DDSwap, cut), and the time of one frame as a ratio
//    to the anchor "memcpy": copying the bytes the frame writes (the whole
//    frame once plus the 60 sprites) in memory.
// 2. Transition timing: wipe 201 with a duration of 480 ms over a 480-row
//    window; prints the measured total against the 480 ms asked for, and the
//    same wipe with duration 0 (the 480 strip blits alone, no pauses), so
//    that the error of the pauses and the cost of the blits show apart.
// Best of several rounds each; nothing is asserted about time.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_result.h"
#include "platform/clock.h"
#include "zenkrn.h"

namespace {

constexpr int32_t kWidth = 1024, kHeight = 768, kSprite = 64;
constexpr int32_t kKeyed = 50, kBlended = 10;
constexpr int kRounds = 5, kFramesPerRound = 20;

using Clock = std::chrono::steady_clock;

template <class F>
double best_ms(int repeat, F f) {
  double best = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < repeat; ++i) f();
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    best = std::min(best, took.count() / repeat);
  }
  return best;
}

HWND make_window(int width, int height) {
  return CreateWindowA("STATIC", "bench", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                       nullptr);
}

// A 64 x 64 sprite: a white disc-like square on a magenta key colour.
TBitmapEntry* make_sprite(TZenDDraw* d, uint32_t* key) {
  const TZenRect whole{0, 0, kSprite, kSprite}, inner{8, 8, kSprite - 8, kSprite - 8};
  DDRectangle(d, &whole, 0xFF00FF);
  DDRectangle(d, &inner, 0x3399FF);
  TBitmapEntry* sprite = nullptr;
  if (FillSurfaceWithBackbuffer(d, &sprite, 0, 0, kSprite, kSprite) != 0) return nullptr;
  DDGetPixel(sprite, 0, 0, key);
  return sprite;
}

void compose(TZenDDraw* d, TBitmapEntry* sprite, uint32_t key) {
  const TZenRect frame{0, 0, kWidth, kHeight}, whole{0, 0, kSprite, kSprite};
  DDRectangle(d, &frame, 0x402010);
  for (int32_t i = 0; i < kKeyed; ++i) {
    const int32_t x = (i % 10) * 100 + 10, y = (i / 10) * 120 + 20;
    const TZenRect to{x, y, x + kSprite, y + kSprite};
    DDBlt(d, sprite, &to, 1, key);
  }
  for (int32_t i = 0; i < kBlended; ++i) {
    const int32_t x = i * 100 + 40, y = 60 + (i % 5) * 120;
    _DDBitBltFast(d, sprite, &x, &y, &whole, 150, 0);
  }
}

int composition() {
  HWND window = make_window(kWidth, kHeight);
  TDisplayConfig config{0, 0, 0, kWidth, kHeight, 0, window, 0, 1};
  TZenDDraw* d = nullptr;
  if (DDInit(&d, &config, "") != 0) {
    std::printf("no display\n");
    return 1;
  }
  uint32_t key = 0;
  TBitmapEntry* sprite = make_sprite(d, &key);
  if (!sprite) {
    std::printf("no sprite\n");
    return 1;
  }
  const int bytes_per_pixel = d->bits_per_pixel / 8;
  const size_t frame_bytes = size_t(kWidth) * kHeight * bytes_per_pixel;
  const size_t bytes = frame_bytes + size_t(kKeyed + kBlended) * kSprite * kSprite * bytes_per_pixel;
  std::vector<uint8_t> from(bytes, 0x5A), to(bytes);

  const double composed = best_ms(kFramesPerRound, [&] { compose(d, sprite, key); });
  const double presented = best_ms(kFramesPerRound, [&] {
    compose(d, sprite, key);
    DDSwap(d, 0, 0, 0);
  });
  const double copied = best_ms(kFramesPerRound, [&] {
    std::memcpy(to.data(), from.data(), bytes);
    from[0] = to[bytes - 1];  // keeps the copies from being merged
  });
  std::printf("composition of %dx%d at %d bits: fill + %d keyed + %d blended %dx%d sprites\n", kWidth, kHeight,
              d->bits_per_pixel, kKeyed, kBlended, kSprite, kSprite);
  std::printf("%-24s %10s %10s %12s\n", "case", "ms/frame", "frames/s", "vs memcpy");
  std::printf("%-24s %10.3f %10.1f %12.1f\n", "compose", composed, 1000.0 / composed, composed / copied);
  std::printf("%-24s %10.3f %10.1f %12.1f\n", "compose + DDSwap 0", presented, 1000.0 / presented,
              presented / copied);
  std::printf("%-24s %10.3f %10.1f %12s  (%zu bytes, %.2f GB/s)\n", "memcpy (anchor)", copied, 1000.0 / copied,
              "1.0", bytes, bytes / copied / 1e6);
  const std::string anchor = bench::text("memcpy of the frame %.3f ms", copied);
  bench::result("display.compose", bench::text("%.3f ms/frame (%.0f fps)", composed, 1000.0 / composed), anchor,
                copied / composed);
  bench::result("display.compose-swap",
                bench::text("%.3f ms/frame (%.0f fps) with DDSwap 0", presented, 1000.0 / presented), anchor,
                copied / presented);
  DDRemoveBitmap(d, &sprite);
  DDDestroy(&d);
  DestroyWindow(window);
  return 0;
}

int wipe_timing() {
  constexpr int32_t kRows = 480, kDuration = 480;
  HWND window = make_window(640, kRows);
  TDisplayConfig config{0, 0, 0, 640, kRows, 0, window, 0, 1};
  TZenDDraw* d = nullptr;
  if (DDInit(&d, &config, "") != 0) {
    std::printf("no display\n");
    return 1;
  }
  std::printf("\nwipe 201 over %d rows, duration %d ms (pause %d ms per row)\n", kRows, kDuration,
              kDuration / kRows);
  std::printf("%-6s %14s %14s %14s %12s %14s\n", "run", "duration 0", "duration 480", "error vs 480", "added",
              "waits alone");
  constexpr int kRuns = 3;
  double totals[kRuns];
  for (int run = 1; run <= kRuns; ++run) {
    double ms[2];
    for (int i = 0; i < 2; ++i) {
      const TZenRect whole{0, 0, 640, kRows};
      DDRectangle(d, &whole, i ? 0x0000FF : 0x00FF00);
      const auto start = Clock::now();
      DDSwap(d, 201, i ? kDuration : 0, 0);
      const std::chrono::duration<double, std::milli> took = Clock::now() - start;
      ms[i] = took.count();
    }
    // added: what the duration added to the blits alone (the pauses, and
    // the blits costing more when they are spread out).
    // The same 480 busy waits of 1 ms on the millisecond counter, no blits.
    const auto start = Clock::now();
    for (int32_t row = 0; row < kRows; ++row) {
      const uint32_t begin = platform::milliseconds();
      while (platform::milliseconds() - begin < uint32_t(kDuration / kRows)) {
      }
    }
    const std::chrono::duration<double, std::milli> waits = Clock::now() - start;
    std::printf("%-6d %11.1f ms %11.1f ms %11.1f ms %9.1f ms %11.1f ms\n", run, ms[0], ms[1], ms[1] - kDuration,
                ms[1] - ms[0], waits.count());
    totals[run - 1] = ms[1];
  }
  std::sort(totals, totals + kRuns);
  const double median = totals[kRuns / 2];
  bench::result("display.wipe201", bench::text("wipe 201 of %d rows took %.1f ms (median)", kRows, median),
                bench::text("its duration %d ms", kDuration), kDuration / median);
  DDDestroy(&d);
  DestroyWindow(window);
  return 0;
}

}  // namespace

int main() {
  const int a = composition();
  const int b = wipe_timing();
  return a || b;
}
