// One run, three comparisons:
//  - GetFile lookups per second in a base of 100 000 small items against a
//    SQLite table of the same names queried by primary key;
//  - AddMultipleFiles of 10 000 files against `tar -cf` of the same files;
//  - ExtractFile of all of them against `tar -xf`.
// usage: base_bench [WORK_FOLDER]   (default: a new folder in /dev/shm, else
// in the temporary folder). The memory file system keeps the 100 000 source
// files from timing the disk of a shared machine rather than the code: both
// sides of each comparison work in the same folder.
// ZEN_BENCH_QUICK: a base of 20 000 items and batches of 2 000 files.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_result.h"
#include "zenkrn.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string item_name(int i) {
  char b[32];
  std::snprintf(b, sizeof b, "item%06d.txt", i);
  return b;
}

void make_files(const fs::path& dir, int count, std::mt19937& rng) {
  fs::create_directories(dir);
  std::string body;
  for (int i = 0; i < count; ++i) {
    body.assign(32 + rng() % 200, static_cast<char>('a' + i % 26));
    std::ofstream(dir / item_name(i), std::ios::binary).write(body.data(), static_cast<std::streamsize>(body.size()));
  }
}

// Adds the files of dir to base (created by the first of them); seconds.
double add_all(const std::string& base, const fs::path& dir, int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) paths.push_back((dir / item_name(i)).string());
  std::vector<const char*> ptrs;
  for (auto& p : paths) ptrs.push_back(p.c_str());
  const auto t = Clock::now();
  if (AddFile(base.c_str(), ptrs[0], nullptr) != 1) std::abort();
  std::int32_t replaced = 0, added = 0;
  if (AddMultipleFiles(base.c_str(), ptrs.data() + 1, count - 2, &replaced, &added, nullptr) != 3 ||
      added != count - 1)
    std::abort();
  return seconds_since(t);
}

double run(const std::string& cmd) {
  const auto t = Clock::now();
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", cmd.c_str());
    std::exit(1);
  }
  return seconds_since(t);
}

}  // namespace

int main(int argc, char** argv) {
  std::error_code no_shm;
  const fs::path scratch = fs::is_directory("/dev/shm", no_shm) ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path work = argc > 1 ? fs::path(argv[1]) : scratch / ("zb-bench-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  std::mt19937 rng(42);
  const bool quick = bench::quick();
  const int kItems = quick ? 20000 : 100000, kBatch = quick ? 2000 : 10000, kLookups = quick ? 200000 : 1000000;

  // 1. Lookups.
  const fs::path big_src = work / "big";
  make_files(big_src, kItems, rng);
  const std::string big = (work / "big.zb").string();
  const double build = add_all(big, big_src, kItems);
  std::printf("built a base of %d items in %.2f s (%lld bytes)\n", kItems, build,
              static_cast<long long>(fs::file_size(big)));

  std::vector<std::string> probes;
  for (int i = 0; i < kLookups; ++i) probes.push_back(item_name(static_cast<int>(rng() % kItems)));
  TBaseFileInfo info;
  GetFile(big.c_str(), probes[0].c_str(), &info);  // takes the base into the cache
  auto t = Clock::now();
  long long sum = 0;
  for (const auto& p : probes) {
    if (GetFile(big.c_str(), p.c_str(), &info) != 1) std::abort();
    sum += info.size;
  }
  const double base_rate = kLookups / seconds_since(t);

  sqlite3* db = nullptr;
  const std::string dbfile = (work / "names.db").string();
  sqlite3_open(dbfile.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE items(name TEXT PRIMARY KEY, position INTEGER, size INTEGER) WITHOUT ROWID", 0, 0, 0);
  sqlite3_exec(db, "BEGIN", 0, 0, 0);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO items VALUES(?,?,?)", -1, &ins, nullptr);
  for (int i = 0; i < kItems; ++i) {
    const std::string n = item_name(i);
    sqlite3_bind_text(ins, 1, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 2, i);
    sqlite3_bind_int(ins, 3, i);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", 0, 0, 0);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT position, size FROM items WHERE name = ?", -1, &q, nullptr);
  t = Clock::now();
  for (const auto& p : probes) {
    sqlite3_bind_text(q, 1, p.c_str(), static_cast<int>(p.size()), SQLITE_STATIC);
    if (sqlite3_step(q) != SQLITE_ROW) std::abort();
    sum += sqlite3_column_int(q, 1);
    sqlite3_reset(q);
  }
  const double sqlite_rate = kLookups / seconds_since(t);
  sqlite3_finalize(q);
  sqlite3_close(db);
  std::printf("lookups: GetFile %.0f/s, SQLite by primary key %.0f/s (x%.2f)\n", base_rate, sqlite_rate,
              base_rate / sqlite_rate);
  bench::result("base.lookup", bench::text("GetFile %.0f/s in %d items", base_rate, kItems),
                bench::text("SQLite primary key %.0f/s", sqlite_rate), base_rate / sqlite_rate);

  // 2. Adding 10 000 files.
  const fs::path src = work / "batch";
  make_files(src, kBatch, rng);
  const std::string batch = (work / "batch.zb").string();
  run("sync");
  const double add = add_all(batch, src, kBatch);
  const double tar_c = run("cd '" + src.string() + "' && tar -cf '" + (work / "batch.tar").string() + "' item*.txt");
  std::printf("adding %d files: AddMultipleFiles %.3f s, tar -cf %.3f s (x%.2f)\n", kBatch, add, tar_c, tar_c / add);
  bench::result("base.add", bench::text("AddMultipleFiles %d files %.3f s", kBatch, add),
                bench::text("tar -cf %.3f s", tar_c), tar_c / add);

  // 3. Extracting them.
  const fs::path out = work / "out", tar_out = work / "tar-out";
  fs::create_directories(out);
  fs::create_directories(tar_out);
  std::vector<std::pair<std::string, std::string>> jobs;
  for (int i = 0; i < kBatch; ++i) jobs.push_back({item_name(i), (out / item_name(i)).string()});
  t = Clock::now();
  for (const auto& j : jobs)
    if (ExtractFile(batch.c_str(), j.first.c_str(), j.second.c_str()) != 1) std::abort();
  const double extract = seconds_since(t);
  const double tar_x = run("cd '" + tar_out.string() + "' && tar -xf '" + (work / "batch.tar").string() + "'");
  std::printf("extracting %d files: ExtractFile %.3f s, tar -xf %.3f s (x%.2f)\n", kBatch, extract, tar_x,
              tar_x / extract);
  bench::result("base.extract", bench::text("ExtractFile %d files %.3f s", kBatch, extract),
                bench::text("tar -xf %.3f s", tar_x), tar_x / extract);

  fs::remove_all(work);
  return sum == 42 ? 2 : 0;
}
