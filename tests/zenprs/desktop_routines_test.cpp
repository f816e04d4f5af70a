// The desktop and stage routines through compiled scripts and the
// reference host: what reaches the host, and (natively) the posix window
// table and the refusal where there is no desktop.
#include "desktop/desktop_routines.h"
#include "engine_fixture.h"
#ifndef _WIN32
#include "platform/posix_windows.h"
#endif

namespace zenprs::testing {
namespace {

class DesktopRoutines : public EngineTest {
 protected:
  std::string printed_by(const std::string& body) { return output_of("begin\n" + body + "\nend."); }
  // Returns the outcome of the run instead of the printed text, for scripts that are expected to
  // stop with a message.
  Outcome failure_of(const std::string& body) {
    EngineCode code = compile("begin\n" + body + "\nend.", true);
    return run(code.get());
  }
};

TEST_F(DesktopRoutines, SendOtherMessageHandsTheFourArgumentsToTheHost) {
  host.stage.message_answer = 77;
  EXPECT_EQ(printed_by("debugprint(sendothermessage(5, 1025, 7, -3))"), "77");
  // Calling `back()` on an empty log would be undefined, so the test stops here if nothing reached
  // the host.
  ASSERT_FALSE(host.log.empty());
  EXPECT_EQ(host.log.back(), "info 10128 5 1025 7 -3");
}

TEST_F(DesktopRoutines, TheStageWindowComesFromTheHost) {
  // The script prints the handle in decimal, 4660.
  host.stage.window = 0x1234;
  EXPECT_EQ(printed_by("debugprint(getstagehwnd())"), std::to_string(0x1234));
}

// At namespace scope, so the lambda below can set it without a capture. The start value -1 differs
// from the expected 1, so a call that never happens is noticed.
std::int32_t forced = -1;

TEST_F(DesktopRoutines, VideoMemoryAndColoursGoToTheKernel) {
  lib.builtins.kernel.force_video_surfaces = [](std::int32_t flag) { forced = flag; };
  // Answers 15 only for display 42, which proves that the host's display value is what gets passed
  // on.
  lib.builtins.kernel.display_colors = [](std::int32_t display) { return display == 42 ? 15 : 0; };
  host.stage.display = 42;
  EXPECT_EQ(printed_by("usevideoram(1); debugprint(getcolors())"), "15");
  EXPECT_EQ(forced, 1);
}

TEST_F(DesktopRoutines, WithoutADisplayTheColoursAreZero) {
  EXPECT_EQ(printed_by("debugprint(getcolors())"), "0");
}

// The array index is the state. The valid range is 0 to 7, and the values just outside it, 8 and
// -1, give -1 for no command.
TEST(ShowStageWindow, StatesBecomeShowCommandsAndOthersAreIgnored) {
  const std::int32_t expected[] = {1, 2, 3, desktop::kHide, 3, 6, 5, 9};
  for (std::int32_t state = 0; state < 8; ++state)
    EXPECT_EQ(desktop::show_command_of_state(state), expected[state]) << state;
  EXPECT_EQ(desktop::show_command_of_state(8), -1);
  EXPECT_EQ(desktop::show_command_of_state(-1), -1);
}

#ifndef _WIN32
// The lookups differ in case from the registered names and still match, while `getclassname`
// returns the registered spelling. An empty argument leaves that criterion open.
TEST_F(DesktopRoutines, FindWindowAndClassNameUseThePosixWindowTable) {
  const platform::WindowHandle w = platform::posix::register_window("ZenTestClass", "Zen Title", {});
  const std::string handle = std::to_string(w);
  EXPECT_EQ(printed_by("debugprint(findwindow(\"zentestclass\", \"\"))"), handle);
  EXPECT_EQ(printed_by("debugprint(findwindow(\"\", \"ZEN TITLE\"))"), handle);
  EXPECT_EQ(printed_by("debugprint(getclassname(" + handle + "))"), "ZenTestClass");
  platform::posix::unregister_window(w);
  EXPECT_EQ(printed_by("debugprint(findwindow(\"ZenTestClass\", \"\"))"), "0");
}

TEST_F(DesktopRoutines, RoutinesThatNeedADesktopEndTheRun) {
  // Each call gets a script of its own, since the first refusal ends the run and would hide the
  // others.
  for (const char* call : {"debugprint(getpointx())", "setcursorpos(1, 2)", "debugprint(getstagew())",
                           "movestage(10, 10)", "debugprint(runapp(\"a\", \"\", \"\", 1, 0))"}) {
    const Outcome o = failure_of(call);
    EXPECT_EQ(o.code, 0) << call;
    EXPECT_EQ(o.message, "Not available on this platform") << call;
  }
}

TEST_F(DesktopRoutines, AutomationObjectsEndTheRun) {
  for (const char* call : {"createoleobject", "getactiveoleobject"}) {
    // Compiled directly because `failure_of` starts its script with `begin` and leaves no place
    // for the declaration of `o`.
    EngineCode code = compile(std::string("var o : oleobject;\nbegin o := ") + call + "(\"Word.Application\") end.", true);
    const Outcome o = run(code.get());
    EXPECT_EQ(o.code, 0) << call;
    EXPECT_EQ(o.message, "Not available on this platform") << call;
  }
}

TEST_F(DesktopRoutines, StopSoundHasNothingToStop) { EXPECT_EQ(printed_by("stopsound()"), ""); }
#endif

}  // namespace
}  // namespace zenprs::testing
