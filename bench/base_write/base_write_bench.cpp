// What adding one 1 KB file costs as the base grows: a 1 MB base against a
// 256 MB one, both of 64 items, so that only the size of the data differs.
// Printed as a ratio (large / small; a writer whose cost follows the new
// item and the index stays near 1) and, as the anchor for the large base,
// against copying the whole base once (what a writer that rebuilds the base
// beside the old one pays at least).
// usage: base_write_bench [WORK_FOLDER] [ROUNDS]   (default: /tmp, 5)
// ZEN_BENCH_QUICK: a 64 MB base instead of 256 MB, 3 rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_result.h"
#include "zenkrn.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void write_file(const fs::path& p, std::size_t size, char fill) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  std::string chunk(std::min<std::size_t>(size, 1 << 20), fill);
  for (std::size_t left = size; left > 0;) {
    const std::size_t n = std::min(left, chunk.size());
    f.write(chunk.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

// A base of 64 items making up about total bytes.
std::string make_base(const fs::path& dir, const std::string& name, std::size_t total) {
  const std::string base = (dir / name).string();
  fs::remove(base);
  std::vector<std::string> paths;
  for (int i = 0; i < 64; ++i) {
    const fs::path p = dir / ("part" + std::to_string(i) + ".bin");
    write_file(p, total / 64, static_cast<char>('a' + i % 26));
    paths.push_back(p.string());
  }
  if (AddFile(base.c_str(), paths[0].c_str(), nullptr) != 1) std::abort();
  std::vector<const char*> rest;
  for (std::size_t i = 1; i < paths.size(); ++i) rest.push_back(paths[i].c_str());
  std::int32_t replaced = 0, added = 0;
  if (AddMultipleFiles(base.c_str(), rest.data(), static_cast<std::int32_t>(rest.size()) - 1, &replaced, &added,
                       nullptr) != 3)
    std::abort();
  for (const auto& p : paths) fs::remove(p);
  return base;
}

// Best of rounds: adding a new 1 KB file each time.
double add_one(const std::string& base, const fs::path& dir, int rounds) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const fs::path src = dir / ("new" + std::to_string(r) + ".txt");
    write_file(src, 1024, 'n');
    const auto t = Clock::now();
    if (AddFile(base.c_str(), src.string().c_str(), nullptr) != 3) std::abort();
    best = std::min(best, seconds_since(t));
    fs::remove(src);
  }
  return best;
}

// Best of rounds: reading the base and writing a copy of it, flushed.
double copy_once(const std::string& base, int rounds) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const std::string to = base + ".copy";
    const auto t = Clock::now();
    const std::string cmd = "cp '" + base + "' '" + to + "' && sync '" + to + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
    best = std::min(best, seconds_since(t));
    fs::remove(to);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path dir = fs::path(argc > 1 ? argv[1] : "/tmp") / "zb-write-bench";
  const bool quick = bench::quick();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : quick ? 3 : 5;
  const int large_mb = quick ? 64 : 256;
  fs::create_directories(dir);
  const std::string small = make_base(dir, "small.zb", std::size_t{1} << 20);
  const std::string large = make_base(dir, "large.zb", std::size_t(large_mb) << 20);
  const double t_small = add_one(small, dir, rounds);
  const double t_large = add_one(large, dir, rounds);
  const double t_copy = copy_once(large, std::min(rounds, 3));
  std::printf("add 1 KB to a 1 MB base:    %.6f s\n", t_small);
  std::printf("add 1 KB to a %d MB base:  %.6f s\n", large_mb, t_large);
  std::printf("ratio %d MB / 1 MB:        %.2f\n", large_mb, t_large / t_small);
  std::printf("anchor, copy of the %d MB base (cp + sync): %.3f s; add / copy = %.4f\n", large_mb, t_copy,
              t_large / t_copy);
  bench::result("base_write.copy", bench::text("add 1 KB to %d MB %.2f ms", large_mb, t_large * 1e3),
                bench::text("cp + sync of the base %.0f ms", t_copy * 1e3), t_copy / t_large);
  bench::result("base_write.growth", bench::text("add 1 KB to %d MB %.2f ms", large_mb, t_large * 1e3),
                bench::text("add 1 KB to 1 MB %.2f ms", t_small * 1e3), t_small / t_large);
  fs::remove_all(dir);
  return 0;
}
