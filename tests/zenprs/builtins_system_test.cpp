// The dialog, the platform query, debugprint, and the routine tables.
#include <string>
#include <vector>

#include "builtins/system_builtins.h"
#include "builtins_test_helpers.h"
#include "copydata_window.h"

#ifndef _WIN32
#include "platform/posix_dialog.h"
#include "platform/posix_os_version.h"
#endif

using namespace builtintest;
using namespace zenprs::builtins;

// Pins both code mappings with values on either side of the valid ranges, so that a script passing
// an unknown code still gets a box instead of an error.
TEST(BuiltinSystem, DialogChoices) {
  using platform::DialogButtons;
  using platform::DialogIcon;
  // Button codes count from 1. Codes 0, 5 and -1 fall outside 1 to 4 and must come back as a plain
  // Ok box.
  const struct {
    std::int32_t code;
    DialogButtons buttons;
  } buttons[] = {{1, DialogButtons::Ok},          {2, DialogButtons::OkCancel},
                 {3, DialogButtons::YesNo},       {4, DialogButtons::YesNoCancel},
                 {0, DialogButtons::Ok},          {5, DialogButtons::Ok},
                 {-1, DialogButtons::Ok}};
  for (const auto& c : buttons) EXPECT_EQ(dialog_buttons(c.code), c.buttons) << c.code;
  // Icon codes count from 0, unlike the button codes, so 0 is a real choice here (Warning) while
  // 4, 5 and -1 give no icon.
  const struct {
    std::int32_t code;
    DialogIcon icon;
  } icons[] = {{0, DialogIcon::Warning}, {1, DialogIcon::Error},  {2, DialogIcon::Information},
               {3, DialogIcon::Question}, {4, DialogIcon::None}, {5, DialogIcon::None},
               {-1, DialogIcon::None}};
  for (const auto& c : icons) EXPECT_EQ(dialog_icon(c.code), c.icon) << c.code;
}

// A version is platform id, major, minor. On platform 1 the minor number decides: 4.0 gives 1, but
// 4.10 and 4.90 give 2. On platform 2 the major number is the answer for 4 and 5, so 2.5.1 still
// gives 5, while majors 3, 6 and 10 give 0.
TEST(BuiltinSystem, PlatformCodes) {
  // With known false the version must be ignored: the first row holds 2.5.0, which would otherwise
  // answer 5, and expects 0.
  const struct {
    bool known;
    platform::OsVersion version;
    std::int32_t expected;
  } cases[] = {
      {false, {2, 5, 0}, 0},  {true, {1, 4, 0}, 1},  {true, {1, 4, 10}, 2}, {true, {1, 4, 90}, 2},
      {true, {2, 4, 0}, 4},   {true, {2, 5, 0}, 5},  {true, {2, 5, 1}, 5},  {true, {2, 6, 1}, 0},
      {true, {2, 10, 0}, 0},  {true, {2, 3, 51}, 0}, {true, {0, 3, 1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version.platform_id) + "." + std::to_string(c.version.major) +
                 "." + std::to_string(c.version.minor));
    EXPECT_EQ(platform_code(c.known, c.version), c.expected);
  }
}

TEST(BuiltinSystem, GetPlatformAnswersAnInteger) {
  // The answer depends on the machine running the test, so only the kind and the range 0 to 5 can
  // be checked.
  TValue r = call(kGetPlatform, {});
  EXPECT_EQ(r.kind, ValueKind::Integer);
  EXPECT_GE(r.number, 0);
  EXPECT_LE(r.number, 5);
}

#ifndef _WIN32
TEST(BuiltinSystem, GetPlatformReadsTheSystemVersion) {
  platform::OsVersion nt4{2, 4, 0};
  // The override is given the address of a local, so it has to be replaced before the test
  // returns. The null set below does that and doubles as the second case, where the routine
  // answers 0.
  platform::posix::set_os_version(&nt4);
  EXPECT_EQ(call(kGetPlatform, {}).number, 4);
  platform::posix::set_os_version(nullptr);
  EXPECT_EQ(call(kGetPlatform, {}).number, 0);
}

namespace {

// Records the kernel hooks' calls.
std::vector<std::string> kernel_calls;
// The hooks are assigned as plain functions that take no argument, so they can only report through
// a variable at namespace scope.
void record_pause() { kernel_calls.push_back("pause"); }
void record_resume() { kernel_calls.push_back("resume"); }

// Gives each dialog test a context with both hooks set. The call record and the dialog responder
// live outside the fixture, so set-up and tear-down have to reset them between tests.
class BuiltinDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record outlives each fixture object; without this a test would also see the pauses of
    // the tests before it.
    kernel_calls.clear();
    context.kernel.pause = &record_pause;
    context.kernel.resume = &record_resume;
  }
  // A responder may capture a test's locals by reference, so it must not outlive that test. The
  // test without an answerer also relies on none being left installed.
  void TearDown() override { platform::posix::set_dialog_responder(nullptr); }
  BuiltinContext context;
};

}  // namespace

TEST_F(BuiltinDialog, ShowsTheMessageWithTheKernelPausedAndAnswersTheButton) {
  std::vector<platform::posix::DialogRequest> shown;
  std::vector<std::string> calls_while_shown;
  // Runs while the box is up. Copying kernel_calls at this moment is what shows that the pause
  // came before the box and the resume had not happened yet.
  platform::posix::set_dialog_responder([&](const platform::posix::DialogRequest& r) {
    shown.push_back(r);
    calls_while_shown = kernel_calls;
    return static_cast<int>(platform::kDialogNo);
  });
  // The arguments are message, icon code and button code: 3 is the question icon, 4 is Yes, No and
  // Cancel. The responder's kDialogNo must come back unchanged as 7.
  TValue r = call(context, kDialog, {text("Save changes?"), integer(3), integer(4)});
  EXPECT_EQ(r.kind, ValueKind::Integer);
  EXPECT_EQ(r.number, 7);
  // Fatal on purpose, since the checks below index the first request.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].message, "Save changes?");
  EXPECT_EQ(shown[0].icon, platform::DialogIcon::Question);
  EXPECT_EQ(shown[0].buttons, platform::DialogButtons::YesNoCancel);
  EXPECT_EQ(calls_while_shown, std::vector<std::string>{"pause"});
  EXPECT_EQ(kernel_calls, (std::vector<std::string>{"pause", "resume"}));
}

// With no responder set, the answer follows from the button code alone: code 1 is Ok and gives 1,
// code 3 starts with Yes and gives 6. The last row passes 2.7, which truncates to 2 (Ok and
// Cancel) and gives 1; rounding to 3 would give 6.
TEST_F(BuiltinDialog, WithoutAnAnswererTheFirstButtonIsPressed) {
  EXPECT_EQ(call(context, kDialog, {text("m"), integer(2), integer(1)}).number, 1);
  EXPECT_EQ(call(context, kDialog, {text("m"), integer(2), integer(3)}).number, 6);
  EXPECT_EQ(call(context, kDialog, {text("m"), integer(9), real(2.7)}).number, 1);
}

TEST_F(BuiltinDialog, TheKernelIsResumedWhenTheBoxFails) {
  platform::posix::set_dialog_responder(
      [](const platform::posix::DialogRequest&) -> int { throw std::runtime_error("no desktop"); });
  // The responder's own exception type has to reach the caller, and the resume must still be
  // recorded on the way out, or the kernel would stay paused after a failed box.
  EXPECT_THROW(call(context, kDialog, {text("m"), integer(0), integer(1)}), std::runtime_error);
  EXPECT_EQ(kernel_calls, (std::vector<std::string>{"pause", "resume"}));
}

// A context on which neither hook was assigned must still show the box, so the routine has to cope
// with hooks that are not there.
TEST_F(BuiltinDialog, WorksWithoutKernelHooks) {
  BuiltinContext bare;
  EXPECT_EQ(call(bare, kDialog, {text("m"), integer(4), integer(2)}).number, 1);
}
#endif

namespace {

std::vector<std::string> printed;
// The line arrives as a view, so it is stored as an owned string that stays valid after the call.
void record_line(std::string_view line) { printed.emplace_back(line); }

// Builds the value through the conversion routine, so the characters sit in the variant as they
// would in a running script.
TValue wide(const char* s) {
  BuiltinContext context;
  return call(context, kStringToWide, {text(s)});
}

}  // namespace

TEST(BuiltinSystem, DebugPrintLines) {
  TValue stale_wide = wide("wide");
  // The narrow text now disagrees with the variant. The expected line is still "wide", which
  // proves that debugprint reads the variant for this kind.
  stale_wide.text.assign("stale");
  // An empty list and a list holding one empty string mean different things: kinds with nothing to
  // print must not reach the sink at all, while an empty string prints one empty line. An Integer
  // of 1e15 prints all its digits, whereas a Real of 1e20 takes the exponent form. A Char prints
  // its first byte only, x out of xyz.
  const struct {
    const char* what;
    TValue value;
    std::vector<std::string> expected;
  } cases[] = {
      {"integer truncated", integer(42.9), {"42"}},
      {"negative integer", integer(-3), {"-3"}},
      {"large integer", integer(1e15), {"1000000000000000"}},
      {"real", real(2.5), {"2.5"}},
      {"large real", real(1e20), {"1E20"}},
      {"char", [] { TValue c = text("xyz"); c.kind = ValueKind::Char; return c; }(), {"x"}},
      {"string", text("hello"), {"hello"}},
      {"empty string", text(""), {""}},
      {"wide string", stale_wide, {"wide"}},
      {"empty kind", TValue{}, {}},
      {"object", of_kind(ValueKind::Object, 5), {}},
      {"automation object", of_kind(ValueKind::OleObject, 0), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    printed.clear();
    BuiltinContext context;
    context.debug = &record_line;
    call(context, kDebugPrint, {c.value});
    EXPECT_EQ(printed, c.expected);
  }
}

TEST(BuiltinSystem, DebugPrintReachesTheDebuggerWindow) {
  // The window has to exist before the calls, because with no sink on the context the lines are
  // delivered to it.
  zentest::CopyDataWindow debugger("TfrmMess", "Debugger");
  BuiltinContext context;  // no sink of its own: the library's channel
  call(context, kDebugPrint, {text("hello")});
  call(context, kDebugPrint, {real(0.5)});
  auto got = debugger.received();
  ASSERT_EQ(got.size(), 2u);
  // Five characters plus the terminating zero. The comparison strings are built with an explicit
  // length so that they include that zero as well.
  EXPECT_EQ(got[0].size, 6u);
  EXPECT_EQ(got[0].bytes, std::string("hello", 6));
  EXPECT_EQ(got[1].bytes, std::string("0.5", 4));
}

