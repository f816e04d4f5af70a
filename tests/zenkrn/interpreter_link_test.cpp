// The kernel's link to an interpreter library, against libraries of the
// platform's in-process table (natively) or real DLLs (under Windows).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "link/interpreter_link.h"
#include "platform/dynamic_library.h"

#ifndef _WIN32
#include "platform/posix_libraries.h"

namespace {

using zenkrn::link::InterpreterLink;

std::intptr_t last_value = 0;
std::intptr_t last_owner = 0;
InterpreterLink* running_link = nullptr;  // for the procedure that unlinks from inside its run

std::int32_t ZENCALL run(std::intptr_t value) {
  last_value = value;
  return 77;
}
// Reports through its result, 5 or -5, which the test reads back from interpret. running_link has
// to point at the link in use before this is called, since it is dereferenced unchecked.
std::int32_t ZENCALL run_and_unlink(std::intptr_t value) {
  running_link->unlink();
  return platform::posix::library_load_count("interp.dll") > 0 ? 5 : -5;  // still mapped during the run
}
std::uint8_t ZENCALL is_running(std::intptr_t value) { return value == 9 ? 1 : 0; }
// old_owner is an address carried as an integer: the caller must pass that of a live 32-bit
// integer, and 3 is written through it.
std::uint8_t ZENCALL change_owner(std::intptr_t code, std::intptr_t owner, std::intptr_t old_owner) {
  last_value = code;
  last_owner = owner;
  *reinterpret_cast<std::int32_t*>(old_owner) = 3;
  return 1;
}

int beeps = 0;
void count_beep() { ++beeps; }

class InterpreterLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    beeps = 0;
    link.beep = &count_beep;
    platform::posix::register_library(
        "Interp.dll", {{"Run", reinterpret_cast<void*>(&run)},
                       {"RunAndUnlink", reinterpret_cast<void*>(&run_and_unlink)},
                       {"IsInterPretting", reinterpret_cast<void*>(&is_running)},
                       {"ChangeCodeOwner", reinterpret_cast<void*>(&change_owner)}});
    // Has the first two procedures but no "ChangeCodeOwner", which makes a link fail only at the
    // last name.
    platform::posix::register_library("noowner.dll", {{"Run", reinterpret_cast<void*>(&run)},
                                                      {"IsInterPretting", reinterpret_cast<void*>(&is_running)}});
  }
  void TearDown() override {
    // The link lets go of its library before the registrations are withdrawn below.
    link.unlink();
    platform::posix::unregister_library("interp.dll");
    platform::posix::unregister_library("noowner.dll");
  }
  static int loads(const char* name) { return platform::posix::library_load_count(name); }
  InterpreterLink link;
};

TEST_F(InterpreterLinkTest, AllThreeBoundCallsArePassedOn) {
  ASSERT_EQ(link.link("INTERP.DLL", "Run"), 1);
  EXPECT_EQ(link.interpret(1234), 77);
  EXPECT_EQ(last_value, 1234);
  EXPECT_EQ(link.is_interpreting(9), 1);
  EXPECT_EQ(link.is_interpreting(8), 0);
  std::int32_t old_owner = 0;
  EXPECT_EQ(link.change_code_owner(55, 66, reinterpret_cast<std::intptr_t>(&old_owner)), 1);
  EXPECT_EQ(last_value, 55);
  EXPECT_EQ(last_owner, 66);
  EXPECT_EQ(old_owner, 3);
  EXPECT_EQ(beeps, 0);
}

TEST_F(InterpreterLinkTest, MissingProcedureGives103AndKeepsWhatWasFound) {
  EXPECT_EQ(link.link("noowner.dll", "Run"), 103);
  EXPECT_EQ(link.interpret(1), 77);
  EXPECT_EQ(link.is_interpreting(9), 1);
  std::int32_t old_owner = 0;
  EXPECT_EQ(link.change_code_owner(1, 2, reinterpret_cast<std::intptr_t>(&old_owner)), 0);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(loads("noowner.dll"), 1);  // stays loaded

  // An execute name that is not there: nothing after it is bound either.
  EXPECT_EQ(link.link("interp.dll", "Execute"), 103);
  EXPECT_EQ(link.interpret(1), 0);
  EXPECT_EQ(link.is_interpreting(9), 0);
  // One beep from change_code_owner above, then one each from interpret and is_interpreting: 1 + 2
  // = 3. The failed link itself adds none.
  EXPECT_EQ(beeps, 3);
}

TEST_F(InterpreterLinkTest, ALibraryThatCannotBeLoadedGivesZeroAndLeavesTheLink) {
  ASSERT_EQ(link.link("interp.dll", "Run"), 1);
  EXPECT_EQ(link.link("missing.dll", "Run"), 0);
  EXPECT_EQ(link.link(nullptr, "Run"), 0);
  // 77 shows that the procedures bound by the first link survive both failed loads.
  EXPECT_EQ(link.interpret(2), 77);
}

TEST_F(InterpreterLinkTest, AfterUnlinkCallsBeepAndTheLibraryIsFreed) {
  EXPECT_EQ(link.interpret(1), 0);
  EXPECT_EQ(beeps, 1);
  ASSERT_EQ(link.link("interp.dll", "Run"), 1);
  link.unlink();
  EXPECT_EQ(loads("interp.dll"), 0);
  EXPECT_EQ(link.interpret(1), 0);
  EXPECT_EQ(link.is_interpreting(9), 0);
  EXPECT_EQ(link.change_code_owner(0, 0, 0), 0);
  // One call before linking and three after unlinking make 4; linking and unlinking do not beep.
  EXPECT_EQ(beeps, 4);
  link.unlink();  // twice is harmless
}

TEST_F(InterpreterLinkTest, ASecondLinkLetsTheFirstLibraryGo) {
  ASSERT_EQ(link.link("interp.dll", "Run"), 1);
  ASSERT_EQ(link.link("interp.dll", "Run"), 1);
  // One, not two: the second link must give back the first one's load even when both name the same
  // library.
  EXPECT_EQ(loads("interp.dll"), 1);
  ASSERT_EQ(link.link("noowner.dll", "Run"), 103);
  EXPECT_EQ(loads("interp.dll"), 0);
  EXPECT_EQ(loads("noowner.dll"), 1);
}

TEST_F(InterpreterLinkTest, UnlinkFromInsideARunFreesTheLibraryWhenTheRunReturns) {
  running_link = &link;
  ASSERT_EQ(link.link("interp.dll", "RunAndUnlink"), 1);
  // The 5 shows the library was still loaded after the inner unlink; the zero load count below
  // shows it went once the run had returned.
  EXPECT_EQ(link.interpret(1), 5);
  EXPECT_EQ(loads("interp.dll"), 0);
  EXPECT_EQ(link.interpret(1), 0);
  EXPECT_EQ(beeps, 1);
}

}  // namespace
#endif
