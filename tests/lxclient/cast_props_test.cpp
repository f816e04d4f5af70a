// SetProp, GetProp and the methods of the base cast, through the table.
#include <gtest/gtest.h>

#include <string>

#include "cast_host.h"
#include "platform/ansi_text.h"

namespace {

using cast_test::CastHost;

// Owns the VARIANT of one table row, so that text made by wide is released with the row. Type
// 0x100 is the exception: it holds a borrowed pointer, so a copy takes over the pointer and the
// destructor leaves it alone.
struct Value {
  Value() = default;
  static Value integer(int32_t n) {
    Value v;
    v.v.vt = VT_I4;
    v.v.lVal = n;
    return v;
  }
  static Value boolean(bool b) {
    Value v;
    v.v.vt = VT_BOOL;
    v.v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
  }
  static Value wide(const char* text) {
    Value v;
    v.v.vt = VT_BSTR;
    v.v.bstrVal = platform::ansi_to_bstr(text);
    return v;
  }
  static Value ansi(const char* text) {
    Value v;
    v.v.vt = 0x100;  // an 8-bit string variant
    // The text is not copied and must outlive the Value, as the string literals in the table do.
    v.v.pcVal = const_cast<char*>(text);
    return v;
  }
  Value(const Value& o) {
    if (o.v.vt == 0x100)
      v = o.v;
    else
      platform::variant_copy(&v, &o.v);
  }
  ~Value() {
    if (v.vt != 0x100) platform::variant_clear(&v);
  }
  // Starts as VT_EMPTY, so neither a default Value nor the target of a copy holds anything to
  // release.
  VARIANT v{};
};

int32_t set(LXCAST* c, int32_t id, const Value& value) { return c->lpVtbl->SetProp(c, id, &value.v); }

TEST(CastProps, SetPropResults) {
  // The results are 1 for stored, 2 for a wrong type, 3 for no settable property and 4 for out of
  // range. The sizes 103 and 109 must be positive, the positions 104 and 106 take -32768 to 32767,
  // and 107 takes 0 to 255. A refused value changes nothing. Positions do not convert, so the text
  // "5" gives 2.
  const struct {
    int32_t id;
    Value value;
    int32_t result;
    const char* after;  // Left Top Width Height and bounds after the call
  } cases[] = {
      {103, Value::integer(0), 4, "0 0 50 50 / 0 0 50 50"},
      {109, Value::integer(0), 4, "0 0 50 50 / 0 0 50 50"},
      {109, Value::integer(-5), 4, "0 0 50 50 / 0 0 50 50"},
      {109, Value::integer(40000), 4, "0 0 50 50 / 0 0 50 50"},
      {103, Value::integer(20), 1, "0 0 50 20 / 0 0 50 20"},
      {109, Value::integer(7), 1, "0 0 7 50 / 0 0 7 50"},
      {104, Value::integer(-10), 1, "-10 0 50 50 / -10 0 40 50"},
      {106, Value::integer(-32768), 1, "0 -32768 50 50 / 0 -32768 50 -32718"},
      {104, Value::integer(32768), 4, "0 0 50 50 / 0 0 50 50"},
      {104, Value::wide("5"), 2, "0 0 50 50 / 0 0 50 50"},
      {104, Value::boolean(true), 2, "0 0 50 50 / 0 0 50 50"},
      {104, Value::ansi("5"), 2, "0 0 50 50 / 0 0 50 50"},
      {100, Value::ansi("New"), 2, "0 0 50 50 / 0 0 50 50"},
      {107, Value::integer(-1), 4, "0 0 50 50 / 0 0 50 50"},
      {107, Value::integer(256), 4, "0 0 50 50 / 0 0 50 50"},
      {107, Value::wide("3"), 2, "0 0 50 50 / 0 0 50 50"},
      {110, Value::integer(1), 2, "0 0 50 50 / 0 0 50 50"},
      {102, Value::boolean(true), 3, "0 0 50 50 / 0 0 50 50"},
      {999, Value::integer(1), 3, "0 0 50 50 / 0 0 50 50"},
  };
  for (const auto& c : cases) {
    // Each row starts from a new cast at 0 0 50 50, so its bounds follow from that row alone: Left
    // -10 with width 50 gives right 40.
    CastHost host;
    LXCAST* cast = host.make();
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(set(cast, c.id, c.value), c.result) << c.id << " " << c.after;
    const LXRECT& b = cast->Bounds;
    const std::string after = std::to_string(cast->Left) + " " + std::to_string(cast->Top) + " " +
                              std::to_string(cast->Width) + " " + std::to_string(cast->Height) + " / " +
                              std::to_string(b.Left) + " " + std::to_string(b.Top) + " " +
                              std::to_string(b.Right) + " " + std::to_string(b.Bottom);
    EXPECT_EQ(after, c.after) << c.id;
  }
}

TEST(CastProps, FlagsAndTransparentStore) {
  CastHost host;
  LXCAST* c = host.make();
  // Unlike the numeric properties above, the flags convert from other types: a boolean, a number
  // and the text "False" are accepted here.
  EXPECT_EQ(set(c, 108, Value::boolean(false)), 1);
  EXPECT_EQ(c->Visible, 0);
  EXPECT_EQ(set(c, 101, Value::integer(1)), 1);
  EXPECT_NE(c->CanHaveFocus, 0);
  EXPECT_EQ(set(c, 105, Value::wide("False")), 1);
  EXPECT_EQ(c->Moveable, 0);
  EXPECT_EQ(set(c, 107, Value::integer(255)), 1);
  EXPECT_EQ(c->Transparent, 255);
}

TEST(CastProps, NameAsksTheHostFirstUnlessOnlyTheCaseDiffers) {
  // The last row is stored although the host would refuse, because a change of case alone skips
  // the question 10044. A refusal gives 3 and leaves the old name.
  const struct {
    const char* name;
    bool refuse;
    int32_t result;
    const char* after;
    std::vector<int32_t> codes;
  } cases[] = {
      {"Other", false, 1, "Other", {10044, 10042}},
      {"Other", true, 3, "Cast 1", {10044}},
      {"CAST 1", true, 1, "CAST 1", {10042}},
  };
  for (const auto& t : cases) {
    CastHost host;
    LXCAST* c = host.make("Cast 1");
    CastHost::answers.refuse_name = t.refuse;
    EXPECT_EQ(set(c, 100, Value::wide(t.name)), t.result) << t.name;
    EXPECT_STREQ(c->Name, t.after);
    EXPECT_EQ(host.codes(), t.codes) << t.name;
    if (t.codes[0] == 10044) {
      // 10044 carries the proposed name, while 10042, sent after it, carries the cast's Owner.
      EXPECT_EQ(CastHost::calls[0].text, t.name);
    }
    if (t.codes.back() == 10042) {
      EXPECT_EQ(CastHost::calls.back().s0, c->Owner);
    }
  }
}

TEST(CastProps, EventHandlersEmptyForgetsTheResolvedMember) {
  CastHost host;
  LXCAST* c = host.make();
  // Only its address is compared; its function is null, so the cast must not ask it for code
  // during this test.
  LXEVENTMEMBER member{nullptr};
  c->EventMember = &member;
  EXPECT_EQ(set(c, 110, Value::wide("Other")), 1);
  EXPECT_STREQ(c->EventHandlers, "Other");
  EXPECT_EQ(c->EventMember, &member);  // takes effect after the next stop
  // Empty text drops the member at once, without waiting for a stop.
  EXPECT_EQ(set(c, 110, Value::wide("")), 1);
  EXPECT_EQ(c->EventMember, nullptr);
}

TEST(CastProps, GetPropAnswersEachBaseProperty) {
  CastHost host;
  LXCAST* c = host.make("Cast 1");
  c->lpVtbl->SetEventHandlers(c, "S!M");
  // The stored 1 is read back as VARIANT_TRUE, hence the "-1" for 102 in the table.
  c->HasFocus = 1;
  const struct {
    int32_t id;
    VARTYPE vt;
    std::string value;
  } cases[] = {
      {100, VT_BSTR, "Cast 1"}, {101, VT_BOOL, "0"},  {102, VT_BOOL, "-1"}, {103, VT_I4, "50"},
      {104, VT_I4, "0"},        {105, VT_BOOL, "-1"}, {106, VT_I4, "0"},    {107, VT_I4, "0"},
      {108, VT_BOOL, "-1"},     {109, VT_I4, "50"},   {110, VT_BSTR, "S!M"},
  };
  for (const auto& t : cases) {
    VARIANT v{};
    ASSERT_EQ(c->lpVtbl->GetProp(c, t.id, &v), 1) << t.id;
    EXPECT_EQ(v.vt, t.vt) << t.id;
    const std::string got = v.vt == VT_BSTR   ? platform::bstr_to_ansi(v.bstrVal)
                            : v.vt == VT_BOOL ? std::to_string(v.boolVal)
                                              : std::to_string(v.lVal);
    EXPECT_EQ(got, t.value) << t.id;
    platform::variant_clear(&v);
  }
  VARIANT v{};
  // The ids end at 110, so 111 gives 3 and the VARIANT stays empty.
  EXPECT_EQ(c->lpVtbl->GetProp(c, 111, &v), 3);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(CastProps, SetFocusAsksTheHostOnlyWhenTheCastCanHaveFocus) {
  CastHost host;
  LXCAST* c = host.make();
  // The method answers 1 even when the cast cannot have the focus; only the missing 10076 tells
  // the two cases apart.
  EXPECT_EQ(c->lpVtbl->CallMethod(c, 100), 1);
  EXPECT_TRUE(host.codes().empty());
  c->CanHaveFocus = 1;
  EXPECT_EQ(c->lpVtbl->CallMethod(c, 100), 1);
  EXPECT_EQ(host.codes(), std::vector<int32_t>{10076});
  EXPECT_EQ(CastHost::calls[0].s0, c->Owner);
  EXPECT_EQ(c->lpVtbl->CallMethod(c, 101), 0);
}

}  // namespace
