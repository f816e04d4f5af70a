// Runs the same small programs in the script interpreter and in Lua 5.4
// and prints each program's time and the ratio (script / Lua; below 1.0
// the script is faster), for the engine as it runs (decoded form) and for
// its reference walk. Each program also prints a check value so both
// sides are seen to do the same work. Times are the thread's processor
// time, so other work on a shared machine does not count.
//
//   script_vs_lua [repeats]     (best of `repeats` runs, default 3; 1 with ZEN_BENCH_QUICK)
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench_result.h"
#include "code/code.h"
#include "interp/host_values.h"
#include "library.h"
#include "ref_host.h"

namespace {

struct Program {
  const char* name;
  const char* key;     // the name in RESULT lines
  const char* script;  // prints its check value with debugprint... through a by-ref parameter
  const char* lua;     // returns its check value
};

// Each script leaves its check value in the by-reference parameter r.
const Program kPrograms[] = {
    {"integer loop, 10 million additions", "integer-loop",
     "procedure(r : real);\r\nvar i : integer;\r\nvar x : integer;\r\n"
     "begin x := 0; for i := 1 to 10000000 do x := x + 1; r := x end.",
     "local x = 0 for i = 1, 10000000 do x = x + 1 end return x"},
    {"nested loop over a 10 000-element array", "array-loop",
     "procedure(r : real);\r\nvar a[1..10000] : integer;\r\nvar i : integer;\r\nvar j : integer;\r\n"
     "begin for i := 1 to 10000 do a[i] := 0;\r\n"
     "for j := 1 to 100 do for i := 1 to 10000 do a[i] := a[i] + i;\r\n"
     "r := a[10000] end.",
     "local a = {} for i = 1, 10000 do a[i] = 0 end "
     "for j = 1, 100 do for i = 1, 10000 do a[i] = a[i] + i end end return a[10000]"},
    {"string building, 100 000 characters", "string-build",
     "procedure(r : real);\r\nvar s : string;\r\nvar i : integer;\r\nvar n : integer;\r\n"
     "begin s := \"\"; n := 0; for i := 1 to 100000 do begin s := s + \"x\"; n := n + 1 end; r := n end.",
     "local s = '' for i = 1, 100000 do s = s .. 'x' end return #s"},
    {"case dispatch in a loop, 1 million passes", "case-dispatch",
     "procedure(r : real);\r\nvar i : integer;\r\nvar x : integer;\r\n"
     "begin x := 0; for i := 1 to 1000000 do case i mod 4 of 0: x := x + 1; 1: x := x + 2; "
     "2: x := x + 3; else x := x - 1; end; r := x end.",
     "local x = 0 for i = 1, 1000000 do local k = i % 4 "
     "if k == 0 then x = x + 1 elseif k == 1 then x = x + 2 elseif k == 2 then x = x + 3 "
     "else x = x - 1 end end return x"},
};

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct CodeDeleter {
  void operator()(zenprs::CodeObject* c) const { zenprs::destroy_code(c); }
};

// Best time of `repeats` runs, and the check value.
double time_script(zenhost::RefHost& host, const char* source, int repeats, double& check) {
  std::unique_ptr<zenprs::CodeObject, CodeDeleter> code(zenprs::create_code(0, source));
  zenprs::CompileOutcome o = host.compile(*code, 1, false);
  if (!o.ok) {
    std::fprintf(stderr, "compile error at %d: %s\n", o.position, o.message.c_str());
    std::exit(2);
  }
  double best = 1e30;
  for (int k = 0; k < repeats; ++k) {
    platform::Variant r;
    r.get().vt = VT_R8;
    zenprs::interp::push_host_value(host.lib.interp, host.movie(), r.get(), &r.get());
    std::int32_t rc = 0;
    double t0 = cpu_seconds();
    if (host.run(code.get(), 1, true, rc) != 1) {
      std::fprintf(stderr, "run error %d: %s\n", rc, host.lib.engine.last_error_message.c_str());
      std::exit(1);
    }
    best = std::min(best, cpu_seconds() - t0);
    check = r.get().dblVal;
  }
  return best;
}

double time_lua(const char* source, int repeats, double& check) {
  double best = 1e30;
  for (int k = 0; k < repeats; ++k) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, source) != LUA_OK) {
      std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
      std::exit(2);
    }
    double t0 = cpu_seconds();
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
      std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
      std::exit(1);
    }
    best = std::min(best, cpu_seconds() - t0);
    check = lua_tonumber(L, -1);
    lua_close(L);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : bench::quick() ? 1 : 3;
  zenhost::MovieModel model;
  model.movie = 1;
  model.add_score("Main", 1);
  zenhost::RefHost host(zenprs::library(), model);
  std::printf("%-44s %10s %10s %10s %7s %7s  %s\n", "program", "script s", "walk s", "lua s", "ratio",
              "walk", "check");
  for (const Program& p : kPrograms) {
    double script_check = 0, walk_check = 0, lua_check = 0;
    host.lib.engine.reference_walk = false;
    double ts = time_script(host, p.script, repeats, script_check);
    host.lib.engine.reference_walk = true;
    double tw = time_script(host, p.script, repeats, walk_check);
    host.lib.engine.reference_walk = false;
    double tl = time_lua(p.lua, repeats, lua_check);
    std::printf("%-44s %10.4f %10.4f %10.4f %7.2f %7.2f  %.0f/%.0f/%.0f\n", p.name, ts, tw, tl, ts / tl,
                tw / tl, script_check, walk_check, lua_check);
    bench::result(std::string("script.") + p.key, bench::text("script %.4f s", ts), bench::text("Lua 5.4 %.4f s", tl),
                  tl / ts);
    bench::result(std::string("script.") + p.key + "-walk", bench::text("walk %.4f s", tw),
                  bench::text("Lua 5.4 %.4f s", tl), tl / tw);
  }
  return 0;
}
