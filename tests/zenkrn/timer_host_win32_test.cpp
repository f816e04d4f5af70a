// The timer tasks as a host sees them on Windows: callbacks that raise the
// system's structured exceptions (as a host language's exceptions are
// raised) or fault, and a library the host unloads without DestroyKernel.
#include <windows.h>
#undef DeleteFile
#undef CopyFile

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "timer_recording_fixture.h"
#include "zenkrn.h"

namespace {

using timer_test::pump_for;
using timer_test::pump_until;
using TimerHostTest = timer_test::RecordingTimerTest;

int raised = 0;

void ZENCALL raise_host_exception(int32_t code) {
  ++raised;
  RaiseException(static_cast<DWORD>(code), 0, 0, nullptr);
}

void ZENCALL fault(int32_t) {
  ++raised;
  *static_cast<volatile int*>(nullptr) = 1;
}

}  // namespace

TEST_F(TimerHostTest, StructuredExceptionsOfACallbackStayInTheTick) {
  struct Case {
    const char* what;
    TTimerTaskProc proc;
    int32_t value;
  };
  // 0x0EEDFADE: the code a Delphi host's exceptions travel under.
  for (const Case& c : {Case{"host exception", &raise_host_exception, 0x0EEDFADE},
                        Case{"access violation", &fault, 0}}) {
    SCOPED_TRACE(c.what);
    DestroyKernel();
    raised = 0;
    calls[1] = 0;
    TTimerTask* bad = nullptr;
    TTimerTask* good = nullptr;
    ASSERT_EQ(AddTimerTask(c.value, 0, c.proc, &bad), 1);
    ASSERT_EQ(AddTimerTask(1, 0, &record, &good), 1);
    // Both go on being called: the failing one and the one after it.
    EXPECT_TRUE(pump_until([&] { return raised >= 3 && calls[1] >= 3; }));
    ASSERT_EQ(AddTimerTaskBeforeOnce(1, 0, &record), 1);
    const int before = calls[1];
    EXPECT_TRUE(pump_until([&] { return calls[1] >= before + 2; }));
  }
}

namespace {

int late_calls = 0;
void ZENCALL count_late(int32_t) { ++late_calls; }

std::string folder_of_this_program() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string p(path);
  return p.substr(0, p.find_last_of("\\/") + 1);
}

}  // namespace

TEST(TimerUnload, TheLastFreeLibraryUnloadsAndNoCallbackRunsAfterIt) {
  // A copy of the library is a module of its own, loaded only by this test.
  const std::string original = folder_of_this_program() + "zenkrn.dll";
  const std::string copy = folder_of_this_program() + "zenkrn_unload_test.dll";
  ASSERT_TRUE(CopyFileA(original.c_str(), copy.c_str(), FALSE));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    HMODULE lib = LoadLibraryA(copy.c_str());
    ASSERT_NE(lib, nullptr);
    using Add = int32_t(ZENCALL*)(int32_t, uint32_t, TTimerTaskProc, TTimerTask**);
    auto add = reinterpret_cast<Add>(GetProcAddress(lib, "AddTimerTask"));
    ASSERT_NE(add, nullptr);
    TTimerTask* task = nullptr;
    late_calls = 0;
    ASSERT_EQ(add(0, 0, &count_late, &task), 1);
    EXPECT_TRUE(pump_until([] { return late_calls >= 3; }));

    ASSERT_TRUE(FreeLibrary(lib));
    EXPECT_EQ(GetModuleHandleA(copy.c_str()), nullptr);  // really gone
    const int at_unload = late_calls;
    pump_for(100);
    EXPECT_EQ(late_calls, at_unload);
  }
  EXPECT_TRUE(DeleteFileA(copy.c_str()));
}
