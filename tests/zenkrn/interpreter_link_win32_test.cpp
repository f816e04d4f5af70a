// The interpreter link of zenkrn.dll with real libraries: a double that lacks
// "ChangeCodeOwner", and the forwarders reached by their export names as a
// host reaches them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "zenkrn.h"

namespace {

// Looks up the three forwarders by export name in zenkrn.dll, so that the tests call them through
// pointers as a host would, while linking and unlinking go through the functions of zenkrn.h.
// GetModuleHandleA finds only a module that is already loaded and adds no reference, so the DLL
// must be in the process before a Forwarders is made. A name that is not exported leaves a null
// pointer, which is why the tests check before calling.
struct Forwarders {
  Forwarders() {
    HMODULE kernel = GetModuleHandleA("zenkrn.dll");
    interpret = reinterpret_cast<Execute>(reinterpret_cast<void*>(GetProcAddress(kernel, "Interpret")));
    is_interpreting = reinterpret_cast<IsRunning>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsInterPretting")));
    change_owner = reinterpret_cast<ChangeOwner>(reinterpret_cast<void*>(GetProcAddress(kernel, "ChangeCodeOwner")));
  }
  using Execute = std::int32_t(__stdcall*)(std::intptr_t);
  using IsRunning = std::uint8_t(__stdcall*)(std::intptr_t);
  using ChangeOwner = std::uint8_t(__stdcall*)(std::intptr_t, std::intptr_t, std::intptr_t);
  Execute interpret;
  IsRunning is_interpreting;
  ChangeOwner change_owner;
};

TEST(InterpreterLinkDll, ExportedUnderTheInterpretersNames) {
  Forwarders f;
  EXPECT_NE(f.interpret, nullptr);
  EXPECT_NE(f.is_interpreting, nullptr);
  EXPECT_NE(f.change_owner, nullptr);
  EXPECT_EQ(GetProcAddress(GetModuleHandleA("zenkrn.dll"), "KernelInterpret"), nullptr);
}

TEST(InterpreterLinkDll, LibraryWithoutChangeCodeOwner) {
  Forwarders f;
  ASSERT_NE(f.interpret, nullptr);
  EXPECT_EQ(LinkToInterPretter("no-such-interpreter.dll", "Execute"), 0);
  EXPECT_EQ(LinkToInterPretter("LinkDouble.dll", "Execute"), 103);
  // 103 still leaves the library loaded, so the two procedures that were found can be called
  // below.
  EXPECT_NE(GetModuleHandleA("LinkDouble.dll"), nullptr);
  EXPECT_EQ(f.interpret(21), 42);
  EXPECT_EQ(f.is_interpreting(9), 1);
  std::int32_t old_owner = 5;
  EXPECT_EQ(f.change_owner(1, 2, reinterpret_cast<std::intptr_t>(&old_owner)), 0);  // beeps
  // The 5 set beforehand is untouched, as no procedure was there to write an old owner.
  EXPECT_EQ(old_owner, 5);
  UnLink();
  EXPECT_EQ(GetModuleHandleA("LinkDouble.dll"), nullptr);
  EXPECT_EQ(f.interpret(21), 0);
  EXPECT_EQ(f.is_interpreting(9), 0);
}

}  // namespace
