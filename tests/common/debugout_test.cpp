#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "copydata_window.h"
#include "debugout.h"

using zentest::CopyDataWindow;

namespace {

std::unique_ptr<CopyDataWindow> mess_window() {
  return std::make_unique<CopyDataWindow>("TfrmMess", "Debugger");
}
std::unique_ptr<CopyDataWindow> debug_window() {
  return std::make_unique<CopyDataWindow>("TfrmDebug", "Zentrovista Debugger");
}

// Going through c_str() cuts the bytes at the first null, which drops the terminator sent with the
// text.
std::string text_of(const zentest::CopyDataMessage& m) {
  return m.bytes.empty() ? std::string() : std::string(m.bytes.c_str());
}

bool is_decimal(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// Has no expectations: it passes if the calls return normally with no receiver open.
TEST(DebugOut, NoWindowMeansSilence) {
  for (int target : {0, 1, 2, 255}) debugout::send_debug_text("nobody listens", target);
}

// Only the TfrmDebug window is open here, so target 0 has to reach it.
TEST(DebugOut, ScriptTargetFallsBackToDebugWindow) {
  auto debug = debug_window();
  debugout::send_debug_text("hello", 0);
  auto got = debug->received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wparam, 0u);
  EXPECT_EQ(got[0].id, 0u);
  EXPECT_EQ(got[0].size, 6u);
  EXPECT_EQ(got[0].bytes, std::string("hello", 6));  // terminator included
}

// With both windows open, target 0 must not reach TfrmDebug as well, and targets other than 0 and
// 1 are dropped.
TEST(DebugOut, RoutingByTarget) {
  auto mess = mess_window();
  auto debug = debug_window();

  debugout::send_debug_text("to zero", 0);  // TfrmMess only
  debugout::send_debug_text("to one", 1);   // TfrmDebug only
  for (int other : {2, 7, 255}) debugout::send_debug_text("nowhere", other);

  auto m = mess->received();
  auto d = debug->received();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(text_of(m[0]), "to zero");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(text_of(d[0]), "to one");
}

// The fallback does not work in reverse: target 1 stays undelivered when only TfrmMess is open.
TEST(DebugOut, KernelTargetNeverReachesMessWindow) {
  auto mess = mess_window();
  debugout::send_debug_text("kernel note", 1);
  EXPECT_TRUE(mess->received().empty());
}

// The match is exact: lower case or a trailing space makes the word ordinary text, which arrives
// unchanged.
TEST(DebugOut, SpecialWordsBecomeNumbers) {
  auto debug = debug_window();
  debugout::send_debug_text("ALLOC", 1);
  debugout::send_debug_text("TOTALAVAILVIR", 1);
  debugout::send_debug_text("alloc", 1);
  debugout::send_debug_text("ALLOC ", 1);
  auto got = debug->received();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_TRUE(is_decimal(text_of(got[0]))) << text_of(got[0]);
  EXPECT_TRUE(is_decimal(text_of(got[1]))) << text_of(got[1]);
  EXPECT_NE(text_of(got[1]), "0");
  EXPECT_EQ(text_of(got[2]), "alloc");
  EXPECT_EQ(text_of(got[3]), "ALLOC ");
  // The size must follow the text actually sent, plus its terminator: "alloc" gives 6.
  for (const auto& m : got) EXPECT_EQ(m.size, text_of(m).size() + 1);
}

// Empty text is still delivered, as a one-byte message.
TEST(DebugOut, EmptyTextIsJustTheTerminator) {
  auto debug = debug_window();
  debugout::send_debug_text("", 0);
  auto got = debug->received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size, 1u);
  EXPECT_EQ(got[0].bytes, std::string(1, '\0'));
}
