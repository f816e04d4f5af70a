// Compile throughput of the script compiler against `luac5.4 -p`, in one run.
//
// Both compilers get the same generated program (script_gen.h): about 30 KB
// of book script, and its Lua twin with the same statements. Ours is
// compiled in-process through the compiler's own interface (create the code
// object, compile it against the compile host, destroy it), many times.
//
// luac only runs as a program, so its figure must not include process
// start-up. Two measurements, each interleaved with runs on an empty file:
//  - start-up subtracted: `luac5.4 -p prog.lua` and `luac5.4 -p empty.lua`
//    run alternately R times; one compile = (sum(prog) - sum(empty)) / R;
//  - many copies: a file of C copies of the program, alternately with the
//    empty file; one compile = (t(copies) - t(empty)) / C.
// Every figure is the median of several rounds.
//
// usage: compile_bench [--seed N] [--bytes N] [--rounds N] [--write DIR] [--luac PATH]
//                      [--ours-only SECONDS]   (only our compile, for a profiler)
// ZEN_BENCH_QUICK: 3 rounds and 20 luac runs per round instead of 7 and 60.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_result.h"
#include "code/code.h"
#include "compiler/compiler.h"
#include "compile_host.h"
#include "script_gen.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

bool write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

// Runs `luac -p file` with its output discarded; seconds, or -1 when it
// could not be started or failed.
double run_luac(const std::string& luac, const std::string& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv{const_cast<char*>(luac.c_str()), const_cast<char*>("-p"),
                          const_cast<char*>(file.c_str()), nullptr};
  const auto t = Clock::now();
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, luac.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  const double s = seconds_since(t);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

// Where a failed compile stopped, with the line around it.
void report_failure(const std::string& source, const zenprs::CompileOutcome& o) {
  std::fprintf(stderr, "the generated script does not compile: %s [%d] at %d\n", o.message.c_str(), o.number,
               o.position);
  if (o.position >= 0 && static_cast<std::size_t>(o.position) <= source.size()) {
    const std::size_t from = source.rfind('\n', static_cast<std::size_t>(o.position));
    const std::size_t to = source.find('\r', static_cast<std::size_t>(o.position));
    std::fprintf(stderr, "  %s\n", source.substr(from == std::string::npos ? 0 : from + 1, to - from).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t seed = 2024;
  std::size_t bytes = 30000;
  int rounds = bench::quick() ? 3 : 7;
  std::string write_dir, luac = "luac5.4";
  double ours_only = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--seed" && has_value)
      seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--bytes" && has_value)
      bytes = std::strtoul(argv[++i], nullptr, 10);
    else if (a == "--rounds" && has_value)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--write" && has_value)
      write_dir = argv[++i];
    else if (a == "--luac" && has_value)
      luac = argv[++i];
    else if (a == "--ours-only" && has_value)  // for a profiler: compile for N seconds, nothing else
      ours_only = std::atof(argv[++i]);
    else {
      std::fprintf(stderr, "usage: compile_bench [--seed N] [--bytes N] [--rounds N] [--write DIR] [--luac PATH] [--ours-only SECONDS]\n");
      return 1;
    }
  }

  const compilebench::Scripts scripts = compilebench::generate(seed, bytes);
  const fs::path work = write_dir.empty() ? fs::temp_directory_path() / ("compile-bench-" + std::to_string(getpid()))
                                          : fs::path(write_dir);
  fs::create_directories(work);
  const fs::path zen_file = work / "page.zs", lua_file = work / "page.lua", empty_file = work / "empty.lua",
                 copies_file = work / "copies.lua";
  constexpr int kCopies = 32;
  std::string copies;
  for (int c = 0; c < kCopies; ++c) copies += scripts.lua;
  if (!write_file(zen_file, scripts.zen) || !write_file(lua_file, scripts.lua) || !write_file(empty_file, "") ||
      !write_file(copies_file, copies)) {
    std::fprintf(stderr, "cannot write to %s\n", work.string().c_str());
    return 1;
  }

  // Ours: a movie with one empty score; the compile host answers the
  // compile's requests as the player would.
  zenprs::CompileState st;
  zenhost::MovieModel model;
  model.add_score("Main", 1);
  zenhost::CompileHost host(st, model);
  const zenprs::CompileParams params = host.params(1);
  auto compile_once = [&](zenprs::CompileOutcome& outcome) {
    // The double records every request and hint; a player would not keep them.
    host.requests.clear();
    host.hints.clear();
    zenprs::CodeObject* code = zenprs::create_code(0, std::string_view(scripts.zen));
    outcome = zenprs::compile_code(st, *code, params);
    zenprs::destroy_code(code);
  };
  zenprs::CompileOutcome first;
  compile_once(first);
  if (!first.ok) {
    report_failure(scripts.zen, first);
    return 2;
  }
  if (ours_only > 0) {
    int n = 0;
    const auto t = Clock::now();
    zenprs::CompileOutcome o;
    do {
      compile_once(o);
      ++n;
    } while (seconds_since(t) < ours_only);
    std::printf("%.3f ms per compile (%d compiles)\n", seconds_since(t) / n * 1e3, n);
    if (write_dir.empty()) fs::remove_all(work);
    return 0;
  }
  if (run_luac(luac, lua_file.string()) < 0) {
    std::fprintf(stderr, "%s -p %s failed or could not be started (Debian: apt-get install lua5.4)\n",
                 luac.c_str(), lua_file.string().c_str());
    return 1;
  }

  std::vector<double> ours, luac_sub, luac_copies;
  const int runs = bench::quick() ? 20 : 60;  // luac runs per round on each file
  for (int r = 0; r < rounds; ++r) {
    // Ours: as many compiles as fit in about 0.2 s.
    int n = 0;
    const auto t = Clock::now();
    double elapsed = 0;
    zenprs::CompileOutcome o;
    do {
      compile_once(o);
      ++n;
      elapsed = seconds_since(t);
    } while (elapsed < 0.2);
    ours.push_back(elapsed / n);

    double prog = 0, empty = 0;
    for (int k = 0; k < runs; ++k) {
      empty += run_luac(luac, empty_file.string());
      prog += run_luac(luac, lua_file.string());
    }
    luac_sub.push_back((prog - empty) / runs);

    double many = 0, empty2 = 0;
    for (int k = 0; k < 4; ++k) {
      empty2 += run_luac(luac, empty_file.string());
      many += run_luac(luac, copies_file.string());
    }
    luac_copies.push_back((many - empty2) / 4 / kCopies);
  }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  std::printf("note: built with sanitizers; build in a Release folder for meaningful figures\n");
#endif
  const double t_ours = median(ours), t_sub = median(luac_sub), t_copies = median(luac_copies);
  const double kb_zen = scripts.zen.size() / 1024.0, kb_lua = scripts.lua.size() / 1024.0;
  std::printf("program: %d statements; book script %zu bytes, Lua twin %zu bytes (seed %u)\n", scripts.statements,
              scripts.zen.size(), scripts.lua.size(), seed);
  std::printf("ours: create the code object, compile it against the compile host, destroy it; in-process\n");
  std::printf("luac: `%s -p FILE` as a process; its start-up is taken out by running it alternately on\n",
              luac.c_str());
  std::printf("  (a) the program and an empty file, %d times each: (sum(program) - sum(empty)) / %d\n", runs, runs);
  std::printf("  (b) a file of %d copies of the program and the empty file: (t(copies) - t(empty)) / %d\n", kCopies,
              kCopies);
  std::printf("every figure is the median of %d rounds\n\n", rounds);
  std::printf("%-40s %12s %12s %10s\n", "compiler", "ms/compile", "KB/s", "ratio");
  std::printf("%-40s %12.3f %12.0f %10s\n", "zenprs compile_code (in-process)", t_ours * 1e3, kb_zen / t_ours, "1.00");
  std::printf("%-40s %12.3f %12.0f %9.2fx\n", "luac -p (a), start-up subtracted", t_sub * 1e3, kb_lua / t_sub,
              t_sub / t_ours);
  std::printf("%-40s %12.3f %12.0f %9.2fx\n", "luac -p (b), copies in one file", t_copies * 1e3,
              kb_lua / t_copies, t_copies / t_ours);
  std::printf("\nratio = luac's time / ours for the same program (above 1: ours compiles faster)\n");
  const std::string figure = bench::text("zenprs %.2f ms/compile", t_ours * 1e3);
  bench::result("compile.luac-startup", figure, bench::text("luac5.4 -p, start-up subtracted %.2f ms", t_sub * 1e3),
                t_sub / t_ours);
  bench::result("compile.luac-copies", figure, bench::text("luac5.4 -p, %d copies %.2f ms", kCopies, t_copies * 1e3),
                t_copies / t_ours);

  if (write_dir.empty()) fs::remove_all(work);
  return 0;
}
