// The value exports and the host round trip behind them. The parameter
// stack is reached through a fake host's info callback (code 10095). In the
// win32 build the exports live in zenprs.dll, whose callback only the
// host-interface exports can set, so there the round trips run through the
// same core entry points the exports call, on the real oleaut32.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "copydata_window.h"
#include "host.h"
#include "interp/host_values.h"
#include "interp/interp_state.h"
#include "interp/interpret_object.h"
#include "interp/slots.h"
#include "library.h"
#include "values_test_helpers.h"
#include "zenprs.h"

using namespace zenprs;
using namespace zenprs::interp;
using Object = zenprs::interp::TInterpretObject;
using valuetest::make_bstr;
using valuetest::make_i4;
using valuetest::make_r8;
using valuetest::units_of;
using valuetest::wide;

namespace {

// The host: one interpret object per movie handle.
struct FakeHost {
  static std::map<std::int32_t, Object*> movies;
  static int calls;
  static std::int32_t last_score;

  static void HOSTCALL info(std::int32_t movie, std::int32_t score, std::int32_t code,
                            InfoRecord* record) {
    ++calls;
    last_score = score;
    if (code != kInfoInterpretObject) return;
    auto it = movies.find(movie);
    set_record_pointer(*record, 0, it == movies.end() ? nullptr : it->second);
  }
};
std::map<std::int32_t, Object*> FakeHost::movies;
int FakeHost::calls = 0;
std::int32_t FakeHost::last_score = 0;

constexpr std::int32_t kMovie = 0x1234;
constexpr std::int32_t kOtherMovie = 77;

class ValuesHost : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeHost::calls = 0;
    state_.set_info_callback(&FakeHost::info);
    state_.set_last_score(555);
    FakeHost::movies[kMovie] = &object_;
  }
  void TearDown() override { FakeHost::movies.clear(); }

  void push_val(const VARIANT& v) { push_host_value(state_, kMovie, v, nullptr); }
  void push_ref(VARIANT& v) { push_host_value(state_, kMovie, v, &v); }
  void pop_val(VARIANT& out) { pop_host_value(state_, kMovie, out); }

  // What the engine does with a run's parameters: declare each, pop them
  // last to first into their slots with their refs; at the end write back.
  void run_with_parameters(std::initializer_list<ValueKind> kinds,
                           void (*body)(SlotTable&, std::int32_t)) {
    SlotTable locals(static_cast<std::int32_t>(kinds.size()));
    std::int32_t count = 0;
    for (ValueKind k : kinds) declare_variable(locals, count, k, 1);
    for (std::int32_t k = count; k >= 1; --k) {
      TValue v;
      ASSERT_TRUE(pop_value(object_, v));
      store_variable(v, true, locals, count, k);
      locals.at(k, count).ref = v.ref;
    }
    body(locals, count);
    write_back_and_release(locals, count);
  }

  InterpreterState state_;
  Object object_;
};

}  // namespace

TEST_F(ValuesHost, WideStringComesBackAsItWent) {
  VARIANT s = make_bstr("abc");
  push_val(s);
  platform::variant_clear(&s);  // the stack holds its own copy
  EXPECT_EQ(FakeHost::last_score, 555);

  VARIANT out = make_i4(9);
  pop_val(out);
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_EQ(units_of(out.bstrVal), wide("abc"));
  platform::variant_clear(&out);
}

TEST_F(ValuesHost, EachTypeAndOrder) {
  VARIANT b;
  platform::variant_init(&b);
  b.vt = VT_UI1;
  b.bVal = 200;
  push_val(b);
  push_val(make_r8(-2.5));
  push_val(make_i4(3));

  VARIANT out = make_i4(0);
  pop_val(out);
  EXPECT_EQ(out.vt, VT_I4);
  EXPECT_EQ(out.lVal, 3);
  pop_val(out);
  EXPECT_EQ(out.vt, VT_R8);
  EXPECT_EQ(out.dblVal, -2.5);
  pop_val(out);
  EXPECT_EQ(out.vt, VT_I4);
  EXPECT_EQ(out.lVal, 200);

  VARIANT s = make_bstr("dropped on an empty pop");
  pop_val(s);  // empty stack: the integer 0, the string released
  EXPECT_EQ(s.vt, VT_I4);
  EXPECT_EQ(s.lVal, 0);
}

TEST_F(ValuesHost, WrongTypeIsDroppedWithADebugMessage) {
  zentest::CopyDataWindow debugger("TfrmMess", "Debugger");
  VARIANT date;
  platform::variant_init(&date);
  date.vt = VT_DATE;
  push_val(date);
  VARIANT boolean;
  platform::variant_init(&boolean);
  boolean.vt = VT_BOOL;
  push_ref(boolean);
  EXPECT_EQ(object_.stackTop, nullptr);
  auto got = debugger.received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_STREQ(got[0].bytes.c_str(), "ERROR in parser, wrong Push-type!");
}

TEST_F(ValuesHost, MoviesWithoutAnObjectHaveNoStack) {
  push_host_value(state_, kOtherMovie, make_i4(1), nullptr);
  EXPECT_EQ(object_.stackTop, nullptr);
  VARIANT out = make_r8(1);
  pop_host_value(state_, kOtherMovie, out);
  EXPECT_EQ(out.vt, VT_I4);
  EXPECT_EQ(out.lVal, 0);

  InterpreterState no_host;
  pop_host_value(no_host, kMovie, out);
  EXPECT_EQ(out.lVal, 0);
}

TEST_F(ValuesHost, FirstPushedLandsInFirstParameter) {
  push_val(make_i4(1));
  push_val(make_i4(2));
  run_with_parameters({ValueKind::Integer, ValueKind::Integer}, [](SlotTable& l, std::int32_t n) {
    EXPECT_EQ(l.at(1, n).number, 1);
    EXPECT_EQ(l.at(2, n).number, 2);
  });
}

TEST_F(ValuesHost, ByReferenceParametersAreWrittenBack) {
  VARIANT real = make_r8(2.7);    // into an Integer parameter: comes back truncated
  VARIANT text = make_bstr("in"); // into a String parameter the script sets
  VARIANT obj = make_i4(42);      // into an Object parameter: unchanged
  VARIANT neg = make_r8(-2.7);
  push_ref(real);
  push_ref(text);
  push_ref(obj);
  push_ref(neg);
  run_with_parameters(
      {ValueKind::Integer, ValueKind::String, ValueKind::Object, ValueKind::Integer},
      [](SlotTable& l, std::int32_t n) {
        store_variable(string_value("done"), true, l, n, 2);
        store_variable(integer_value(5), true, l, n, 3);
      });
  EXPECT_EQ(real.vt, VT_I4);
  EXPECT_EQ(real.lVal, 2);
  EXPECT_EQ(neg.lVal, -2);
  EXPECT_EQ(text.vt, VT_BSTR);
  EXPECT_EQ(units_of(text.bstrVal), wide("done"));
  EXPECT_EQ(obj.vt, VT_I4);
  EXPECT_EQ(obj.lVal, 42);
  platform::variant_clear(&text);
}

// ---- the exports themselves ------------------------------------------------

TEST(ValuesExports, CreateAndErase) {
  ::TInterpretObject* o = CreateInterpretObject();
  ASSERT_NE(o, nullptr);
  const auto* core = reinterpret_cast<const Object*>(o);
  EXPECT_EQ(core->useCount, 0);
  EXPECT_FALSE(core->globals);
  EXPECT_EQ(core->globalCount, 0);
  EXPECT_EQ(core->stackTop, nullptr);
  if (sizeof(void*) == 4) {  // what a 32-bit host sees: four zero fields
    const std::int32_t* fields = reinterpret_cast<const std::int32_t*>(o);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fields[i], 0);
  }
  EraseInterpretObject(&o);
  EXPECT_EQ(o, nullptr);
  EraseInterpretObject(&o);
  EraseInterpretObject(nullptr);
}

TEST(ValuesExports, WithoutAHostNothingIsKept) {
  // No info callback is set: a good value is dropped silently, a bad one
  // still reports its type, and a pop gives the integer 0.
  zentest::CopyDataWindow debugger("TfrmMess", "Debugger");
  VARIANT s = make_bstr("x");
  _PushVal(kMovie, s);
  _PushRef(kMovie, &s);
  _PushRef(kMovie, nullptr);
  VARIANT cy;
  platform::variant_init(&cy);
  cy.vt = VT_CY;
  cy.cyVal.int64 = 12345;
  _PushVal(kMovie, cy);  // the 16-byte VARIANT arrives intact by value
  auto got = debugger.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_STREQ(got[0].bytes.c_str(), "ERROR in parser, wrong Push-type!");

  _PopVal(kMovie, &s);
  EXPECT_EQ(s.vt, VT_I4);
  EXPECT_EQ(s.lVal, 0);
  _PopVal(kMovie, nullptr);
}

#if !defined(_WIN32)
TEST_F(ValuesHost, ExportsRoundTripThroughTheLibrary) {
  library().interp.set_info_callback(&FakeHost::info);
  library().interp.set_last_score(31);

  VARIANT s = make_bstr(std::basic_string<OLECHAR>{u'a', 0x00E9, 0x20AC});
  _PushVal(kMovie, s);
  platform::variant_clear(&s);
  VARIANT r = make_r8(1.25);
  _PushRef(kMovie, &r);
  EXPECT_EQ(FakeHost::last_score, 31);
  ASSERT_NE(object_.stackTop, nullptr);
  EXPECT_EQ(object_.stackTop->value.ref, &r);
  EXPECT_EQ(object_.stackTop->older->value.text.view(), "a\xE9\xAC");

  VARIANT out;
  platform::variant_init(&out);
  _PopVal(kMovie, &out);
  EXPECT_EQ(out.vt, VT_R8);
  EXPECT_EQ(out.dblVal, 1.25);
  _PopVal(kMovie, &out);
  EXPECT_EQ(units_of(out.bstrVal), (std::basic_string<OLECHAR>{u'a', 0x00E9, 0x00AC}));
  platform::variant_clear(&out);

  library().interp.set_info_callback(nullptr);
}
#endif
