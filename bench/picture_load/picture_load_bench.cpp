// Prints, for a BMP and a PNG of 1024 x 768 stored in an archive base, the
// time of LoadBitmapToSurface (open the item, decode, make the bitmap, copy
// it into a new surface) and of removing the entry again, as a ratio to the
// anchor "decode alone": reading the same file from disk and decoding it
// with the system imaging component. Best of several rounds each.
#include <windows.h>
#include <objbase.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_result.h"
#include "picture_files.h"
#include "platform/picture.h"
#include "zenkrn.h"

namespace {

constexpr int32_t kWidth = 1024, kHeight = 768;
constexpr int kRounds = 5, kLoadsPerRound = 8;

// Returns milliseconds per call: each round averages kLoadsPerRound calls, and the smallest
// average wins, which filters out rounds disturbed by other work.
template <class F>
double best_ms(F f) {
  double best = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLoadsPerRound; ++i) f();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / kLoadsPerRound);
  }
  return best;
}

// Opens at the end of the file so that tellg() gives its size, then rewinds to read it in one go.
// The file must exist; main() writes it beforehand.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string data(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(&data[0], static_cast<std::streamsize>(data.size()));
  return data;
}

}  // namespace

int main() {
  // WIC is a COM component, so COM is initialised on this thread before any decoding.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "zen_picture_bench\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string base = folder + "bench.zb";
  // Removes a base left by an interrupted run, so that AddFile doesn't add to old contents.
  DeleteFileA(base.c_str());
  // Both files are encoded from the same pixels, so their timings differ by format and not by
  // image.
  const auto pixels = zentest::test_picture(kWidth, kHeight);
  const std::pair<const char*, std::string> files[] = {{"picture.bmp", zentest::bmp24_file(kWidth, kHeight, pixels)},
                                                       {"picture.png", zentest::png_file(kWidth, kHeight, pixels)}};
  for (const auto& [name, bytes] : files) {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before AddFile opens the file. The file stays on disk for the decode-alone timing.
    std::ofstream(folder + name, std::ios::binary) << bytes;
    if (AddFile(base.c_str(), (folder + name).c_str(), nullptr) < 1) {
      std::printf("could not build the base\n");
      return 1;
    }
  }

  HWND window = CreateWindowA("STATIC", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  TDisplayConfig config{0, 0, 0, 640, 480, 0, window, 0, 1};
  TZenDDraw* display = nullptr;
  if (DDInit(&display, &config, base.c_str()) != 0) {
    std::printf("no display\n");
    return 1;
  }
  std::printf("screen: %d bits per pixel\n", display->bits_per_pixel);
  std::printf("%-12s %14s %18s %8s\n", "file", "decode alone", "load to surface", "ratio");
  for (const auto& [name, bytes] : files) {
    const std::string path = folder + name;
    const double decode = best_ms([&] {
      const std::string data = read_all(path);
      platform::Picture picture;
      platform::decode_picture(data.data(), data.size(), picture);
    });
    // Removal is inside the timed call, so entries don't pile up from one pass to the next.
    const double load = best_ms([&] {
      TBitmapRequest request{};
      TBitmapEntry* entry = nullptr;
      LoadBitmapToSurface(display, &entry, name, &request);
      DDRemoveBitmap(display, &entry);
    });
    std::printf("%-12s %11.2f ms %15.2f ms %8.2f\n", name, decode, load, load / decode);
    // The result line gets the inverse of the printed ratio: decoding in 10 ms and loading in 12.5
    // ms prints 1.25 but reports 0.8.
    bench::result(std::string("picture_load.") + (std::string(name).find(".png") != std::string::npos ? "png" : "bmp"),
                  bench::text("load to surface %.2f ms", load), bench::text("decode alone (WIC) %.2f ms", decode),
                  decode / load);
  }
  DDDestroy(&display);
  DestroyWindow(window);
  // The files and the base go first, because RemoveDirectoryA only removes an empty folder.
  for (const auto& [name, bytes] : files) DeleteFileA((folder + name).c_str());
  DeleteFileA(base.c_str());
  RemoveDirectoryA(folder.c_str());
  return 0;
}
