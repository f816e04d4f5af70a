// Deep nesting: generated scripts nest if/else and parentheses a thousand
// levels deep. They compile and run on a thread with a 1 MB stack, the
// least a host thread may have; the stack each level costs is measured
// here, and nesting beyond the limits is refused with "nesting too deep".
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "compiler/parser.h"
#include "engine/interpreter.h"
#include "engine_fixture.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace zenprs::testing {
namespace {

// The stack of the thread a probe runs on: its top, and the deepest point
// any host callback was called from.
struct StackProbe {
  std::uintptr_t top = 0;
  std::uintptr_t deepest = UINTPTR_MAX;
  // Frame addresses, not a local's: a sanitizer may keep locals elsewhere.
  [[gnu::noinline]] void note() {
    deepest = std::min(deepest, reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
  }
  std::size_t used() const { return deepest == UINTPTR_MAX ? 0 : top - deepest; }
};
StackProbe* probe = nullptr;

struct ThreadCall {
  std::function<void()> work;
};

[[gnu::noinline]] void enter(ThreadCall& call) {
  probe->top = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  call.work();
}

// The least stack a host thread may have: 1 MB, checked in the 32-bit
// build, the deliverable. The 64-bit build's frames are wider (pointers,
// alignment; it measured 656 and 416 bytes per parenthesis level where the
// 32-bit build has 432 and 336), so it gets 2 MB. The native build runs
// unoptimised with sanitizers, whose frames are several times larger: 4 MB.
#if defined(_WIN32) && UINTPTR_MAX <= 0xffffffffu
constexpr std::size_t kHostStack = std::size_t{1} << 20;
#elif defined(_WIN32)
constexpr std::size_t kHostStack = std::size_t{2} << 20;
#else
constexpr std::size_t kHostStack = std::size_t{4} << 20;
#endif

#if defined(_WIN32)
DWORD WINAPI thread_entry(LPVOID p) {
  enter(*static_cast<ThreadCall*>(p));
  return 0;
}
bool run_with_stack(std::size_t size, ThreadCall& call) {
  HANDLE t = CreateThread(nullptr, size, &thread_entry, &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!t) return false;
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  return true;
}
#else
void* thread_entry(void* p) {
  enter(*static_cast<ThreadCall*>(p));
  return nullptr;
}
bool run_with_stack(std::size_t size, ThreadCall& call) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size);
  pthread_t t;
  bool ok = pthread_create(&t, &attr, &thread_entry, &call) == 0;
  pthread_attr_destroy(&attr);
  if (ok) pthread_join(t, nullptr);
  return ok;
}
#endif

void HOSTCALL probing_compile_callback(std::int32_t movie, std::int32_t score, std::int32_t message,
                                       void* record) {
  probe->note();
  zenhost::CompileHost::compile_callback(movie, score, message, record);
}

engine::HostFunctions* real_host = nullptr;
std::int32_t HOSTCALL probing_setprop(std::int32_t movie, std::int32_t score, std::int32_t frame,
                                      std::int32_t channel, std::int32_t id, VARIANT value,
                                      std::int32_t* err) {
  probe->note();
  return real_host->setprop(movie, score, frame, channel, id, value, err);
}
std::int32_t HOSTCALL probing_getprop(std::int32_t movie, std::int32_t score, std::int32_t frame,
                                      std::int32_t channel, std::int32_t id, VARIANT* value,
                                      std::int32_t* err) {
  probe->note();
  return real_host->getprop(movie, score, frame, channel, id, value, err);
}

// Each script reaches the host once at its deepest point: a cast member
// named by the compiler, set or read by the run.
std::string else_if_ladder(int branches) {
  std::string s = "var i : integer;\r\nbegin\r\n";
  for (int b = 1; b < branches; ++b) s += "if i = " + std::to_string(b) + " then i := 0 else\r\n";
  return s + "Cast1.Visible := 1 end.";
}
std::string nested_ifs(int levels) {
  std::string s = "var i : integer;\r\nbegin\r\n";
  for (int l = 1; l < levels; ++l) s += "if i = 0 then ";
  return s + "Cast1.Visible := 1 end.";
}
std::string parentheses(int levels) {
  return "var i : integer;\r\nbegin i := " + std::string(static_cast<std::size_t>(levels), '(') +
         "Cast1.Visible" + std::string(static_cast<std::size_t>(levels), ')') + " end.";
}

std::string nested_blocks(int levels) {
  std::string s = "var i : integer;\r\n";
  for (int l = 0; l < levels; ++l) s += "begin ";
  s += "Cast1.Visible := 1";
  for (int l = 1; l < levels; ++l) s += " end";
  return s + " end.";
}
std::string negations(int levels) {
  std::string s = "var i : integer;\r\nbegin i := ";
  for (int l = 1; l < levels; ++l) s += "not ";
  return s + "Cast1.Visible end.";
}

struct Shape {
  const char* name;
  std::string (*make)(int);
};
const Shape kShapes[] = {{"else-if ladder", else_if_ladder},
                         {"nested ifs", nested_ifs},
                         {"parentheses", parentheses},
                         {"nested blocks", nested_blocks},
                         {"negations", negations}};

class NestingDepth : public EngineTest, public ::testing::WithParamInterface<Shape> {
 protected:
  struct Measured {
    bool compiled = false;
    std::string message;
    std::int32_t run_result = 0;
    std::size_t compile_stack = 0;
    std::size_t run_stack = 0;
  };

  Measured measure(const std::string& src) {
    Measured m;
    StackProbe compile_probe, run_probe;
    ThreadCall call;
    call.work = [&] {
      EngineCode code(create_code(0, src));
      CompileParams p = host.compile_host.params(kScore, false);
      p.host = &probing_compile_callback;
      compile_probe.top = run_probe.top = probe->top;
      probe = &compile_probe;
      CompileOutcome o = compile_code(lib.compiler, *code, p);
      m.compiled = o.ok;
      m.message = o.message;
      if (!o.ok) return;
      engine::HostFunctions saved = lib.engine.host;
      real_host = &saved;
      lib.engine.host.setprop = &probing_setprop;
      lib.engine.host.getprop = &probing_getprop;
      probe = &run_probe;
      std::int32_t code_out = 0;
      m.run_result = host.run(code.get(), kScore, true, code_out);
      lib.engine.host = saved;
    };
    StackProbe outer;
    probe = &outer;
    EXPECT_TRUE(run_with_stack(kHostStack, call));
    probe = nullptr;
    m.compile_stack = compile_probe.used();
    m.run_stack = run_probe.used();
    return m;
  }
};

// Close to the limit (which must allow a thousand levels), so that the
// run of what compiles is checked too.
constexpr int kDeep = Parser::kMaxNesting - 10;
static_assert(kDeep >= 1000, "generated scripts nest a thousand levels deep");

TEST_P(NestingDepth, AThousandLevelsCompileAndRunOnAOneMegabyteStack) {
  const Shape& shape = GetParam();
  Measured shallow = measure(shape.make(100));
  Measured deep = measure(shape.make(kDeep));
  ASSERT_TRUE(shallow.compiled) << shallow.message;
  ASSERT_TRUE(deep.compiled) << shape.name << ": " << deep.message;
  EXPECT_EQ(deep.run_result, 1);
  ASSERT_GT(deep.compile_stack, 0u) << "the host was asked at the deepest level";
  ASSERT_GT(deep.run_stack, 0u);
  const double levels = kDeep - 100;
  const double compile_per_level = static_cast<double>(deep.compile_stack - shallow.compile_stack) / levels;
  const double run_per_level = static_cast<double>(deep.run_stack - shallow.run_stack) / levels;
  std::printf("%s: compile %.0f bytes/level (%zu at %d), run %.0f bytes/level (%zu)\n", shape.name,
              compile_per_level, deep.compile_stack, kDeep, run_per_level, deep.run_stack);
  RecordProperty("compile_bytes_per_level", static_cast<int>(compile_per_level));
  RecordProperty("run_bytes_per_level", static_cast<int>(run_per_level));
  // What the limit allows must still fit: the deepest nesting a compile
  // accepts, at the measured cost, within the host's stack.
  EXPECT_LT(compile_per_level * Parser::kMaxNesting, kHostStack * 0.75) << shape.name;
  EXPECT_LT(run_per_level * engine::kMaxRunNesting, kHostStack * 0.75) << shape.name;
}

TEST_P(NestingDepth, BeyondTheLimitIsRefused) {
  Measured m = measure(GetParam().make(Parser::kMaxNesting + 1));
  EXPECT_FALSE(m.compiled);
  EXPECT_EQ(m.message, "nesting too deep");
}

INSTANTIATE_TEST_SUITE_P(Shapes, NestingDepth, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& i) {
                           std::string n = i.param.name;
                           std::replace(n.begin(), n.end(), ' ', '_');
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace
}  // namespace zenprs::testing
