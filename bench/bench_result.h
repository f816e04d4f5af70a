// The one line every benchmark prints per figure, which scripts/bench
// collects into its table (tab-separated, so the texts may hold spaces):
//
//   RESULT<TAB>name<TAB>figure<TAB>anchor<TAB>ratio
//
// name    short and without spaces: program.case ("compile.luac-copies")
// figure  our measurement with its unit ("0.52 ms/compile")
// anchor  what it is compared with, and that figure ("luac5.4 -p 1.31 ms")
// ratio   anchor's time / ours: above 1 ours is faster, below 1 slower
//
// A program may print anything else around these lines for people.
// ZEN_BENCH_QUICK (set and not "0") asks for smaller runs: fewer rounds,
// smaller data; scripts/bench --quick sets it.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench {

inline bool quick() {
  const char* v = std::getenv("ZEN_BENCH_QUICK");
  return v && *v && std::strcmp(v, "0") != 0;
}

// A figure with its unit, as printf would write it.
template <class... A>
std::string text(const char* format, A... args) {
  char b[256];
  std::snprintf(b, sizeof b, format, args...);
  return b;
}

inline void result(const std::string& name, const std::string& figure, const std::string& anchor, double ratio) {
  std::printf("RESULT\t%s\t%s\t%s\t%.3g\n", name.c_str(), figure.c_str(), anchor.c_str(), ratio);
  std::fflush(stdout);
}

}  // namespace bench
