// Script values, slot tables, the parameter stack and the VARIANT
// conversions, below the exports.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "interp/host_values.h"
#include "interp/interpret_object.h"
#include "interp/run_time_error.h"
#include "interp/slots.h"
#include "interp/text.h"
#include "interp/value.h"
#include "values_test_helpers.h"

using namespace zenprs::interp;
using valuetest::FakeDispatch;
using valuetest::make_bstr;
using valuetest::make_i4;
using valuetest::make_r8;
using valuetest::units_of;
using valuetest::wide;

namespace {

// Gives -1 when nothing is thrown, as 0 is a real code of this error type. The parameter is a
// plain function pointer, so the lambdas passed in cannot capture and must build their own tables.
std::int32_t error_code_of(void (*f)()) {
  try {
    f();
  } catch (const E_RunTimeError& e) {
    return e.code();
  }
  return -1;
}

// Sets only the type tag. The caller fills in the payload where a conversion is expected to read
// it.
VARIANT typed(VARTYPE vt) {
  VARIANT v;
  platform::variant_init(&v);
  v.vt = vt;
  return v;
}

}  // namespace

// ---- text ----------------------------------------------------------------

TEST(ValueText, CopiesShareUntilWritten) {
  Text a("abc");
  Text b = a;
  EXPECT_EQ(a.share_count(), 2u);
  EXPECT_EQ(a.data(), b.data());
  // Writing to a shared buffer has to give b its own copy first. After that a is the sole owner of
  // the old buffer, and its share count drops back to 1.
  b.append("d");
  EXPECT_EQ(a.view(), "abc");
  EXPECT_EQ(b.view(), "abcd");
  EXPECT_EQ(a.share_count(), 1u);
  b.writable_data()[0] = 'X';
  EXPECT_EQ(b.view(), "Xbcd");
  EXPECT_STREQ(b.c_str(), "Xbcd");
}

TEST(ValueText, AppendingItselfAndGrowing) {
  Text t("ab");
  // The argument points into the buffer that is being appended to. If growing freed that buffer
  // before the bytes were copied, the source would be gone.
  t.append(t.view());
  EXPECT_EQ(t.view(), "abab");
  std::string expect = "abab";
  // Adds the first three bytes 200 times, taking the text from 4 to 604 bytes, so growth happens
  // repeatedly while the source lies inside the text.
  for (int i = 0; i < 200; ++i) {
    t.append(t.view().substr(0, 3));
    expect += expect.substr(0, 3);
  }
  EXPECT_EQ(t.view(), expect);
  Text empty;
  // A text without content still has to give a valid C string and not a null pointer.
  EXPECT_STREQ(empty.c_str(), "");
  empty.append("");
  EXPECT_EQ(empty.size(), 0u);
}

TEST(ValueText, OrdinalByteOrder) {
  EXPECT_LT(Text("abc").compare(Text("abd")), 0);
  EXPECT_LT(Text("ab").compare(Text("abc")), 0);  // a proper prefix is smaller
  // 0xE9 is 233 unsigned and sorts after z, which is 122. As a signed char it would be -23 and
  // sort before it.
  EXPECT_GT(Text("\xE9").compare(Text("z")), 0);   // bytes are unsigned
  // The length is stored and not searched for, so a zero byte inside the text counts.
  EXPECT_EQ(Text(std::string_view("a\0b", 3)).size(), 3u);
}

TEST(ValueText, WideningAndNarrowingUseNoCodePage) {
  // Each byte becomes the 16-bit unit of the same value, and narrowing keeps the low byte of each
  // unit, so 0x20AC comes back as 0xAC. The widened string belongs to the caller, who frees it.
  BSTR w = widen_to_bstr("a\xE9");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(platform::sys_string_len(w), 2u);
  EXPECT_EQ(static_cast<std::uint16_t>(w[1]), 0x00E9);
  platform::sys_free_string(w);

  const OLECHAR euro[] = {0x20AC, u'x'};
  Text n = narrow(euro, 2);
  ASSERT_EQ(n.size(), 2u);
  // The cast is needed where char is signed: there the byte 0xAC would compare as a negative
  // number.
  EXPECT_EQ(static_cast<unsigned char>(n.data()[0]), 0xAC);
  // A null BSTR stands for an empty string.
  EXPECT_EQ(narrow_bstr(nullptr).size(), 0u);
}

// ---- numbers -------------------------------------------------------------

TEST(ValueNumbers, TruncationTo32BitsWraps) {
  // The fraction is cut towards zero and the low 32 bits are kept. 4294967295 has all 32 bits set
  // and reads as -1, and -2147483649 wraps round to 2147483647. NaN, infinity and 1e300 give 0 and
  // do not throw.
  struct Case {
    double in;
    std::int32_t out;
  } cases[] = {
      {2.7, 2},           {-2.7, -2},          {4294967295.0, -1},  {2147483648.0, INT32_MIN},
      {-2147483649.0, 2147483647}, {4294967296.0 + 5, 5}, {1e300, 0},
      {std::nan(""), 0},  {INFINITY, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(truncate_to_int32(c.in), c.out) << c.in;
}

TEST(ValueNumbers, TruncationTo64BitsRefusesWhatDoesNotFit) {
  EXPECT_EQ(truncate_to_int64(-2.9), -2);
  EXPECT_EQ(truncate_to_int64(-9223372036854775808.0), INT64_MIN);
  // The largest double below 2^63, which is 1024 less, since doubles are that far apart there. The
  // first two refused values are the nearest ones outside the range: 2^63 itself and the next
  // double below -2^63.
  EXPECT_EQ(truncate_to_int64(9223372036854774784.0), 9223372036854774784);
  for (double bad : std::initializer_list<double>{9223372036854775808.0, -9223372036854777856.0, 1e300, std::nan(""),
                     -INFINITY}) {
    try {
      truncate_to_int64(bad);
      // Reached only when the call did not throw.
      ADD_FAILURE() << bad;
    } catch (const E_RunTimeError& e) {
      EXPECT_EQ(e.code(), 0);
      EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
  }
}

// ---- values --------------------------------------------------------------

TEST(ValueRecord, CopyCopiesAllFiveFields) {
  VARIANT host = make_i4(1);
  TValue v = string_value("text");
  v.number = 4.5;
  VARIANT w = make_bstr("wide");
  v.variant.assign(w);
  // The value made its own copy in assign, so clearing w here must not affect it.
  platform::variant_clear(&w);
  v.ref = &host;

  TValue c = v;
  EXPECT_EQ(c.kind, ValueKind::String);
  EXPECT_EQ(c.number, 4.5);
  EXPECT_EQ(c.text.data(), v.text.data());  // shared, not duplicated
  // Two owners of one BSTR would free it twice, so the copy needs its own string with the same
  // characters.
  EXPECT_NE(c.variant.get().bstrVal, v.variant.get().bstrVal);
  EXPECT_EQ(units_of(c.variant.get().bstrVal), wide("wide"));
  // The ref is copied as a bare pointer: both values point at the caller's VARIANT and neither
  // owns it.
  EXPECT_EQ(c.ref, &host);
}

// ---- slot tables ---------------------------------------------------------

TEST(ValueSlots, TableHasTwoRecordsMoreThanDeclared) {
  // A table for 3 slots has records 0 to 4: one below the first slot and one above the last. A
  // count of zero or less makes no table, and the object then tests as false.
  EXPECT_EQ(SlotTable(3).records(), 5);
  EXPECT_FALSE(SlotTable(0));
  EXPECT_FALSE(SlotTable(-4));
  SlotTable t(2);
  for (TValue& v : t) EXPECT_EQ(v.kind, ValueKind::Empty);
}

TEST(ValueSlots, IndexIsCheckedAgainstDeclaredCountAndRecords) {
  // An index must lie between 0 and count + 1 and also inside the records. With count 4 the index
  // 5 is accepted and 6 is not; with count 10 the index 6 passes the first limit but is refused by
  // the second.
  SlotTable t(4);  // records 0..5
  struct Case {
    std::int64_t index;
    std::int32_t count;
    bool ok;
  } cases[] = {
      {0, 0, true},  {1, 0, true},   {2, 0, false}, {-1, 4, false},
      {5, 4, true},  {6, 4, false},  {5, 10, true}, {6, 10, false},  // never past the records
      {INT64_MAX, 4, false},
  };
  for (const Case& c : cases) {
    bool ok = true;
    try {
      t.at(c.index, c.count);
    } catch (const E_RunTimeError& e) {
      ok = false;
      EXPECT_EQ(e.code(), 1002);
      EXPECT_STREQ(e.what(), "Invalid variable index");
    }
    EXPECT_EQ(ok, c.ok) << c.index << " of " << c.count;
  }
  // Without a table even index 0 is refused with the usual error.
  EXPECT_EQ(error_code_of([] {
              SlotTable n;
              n.at(0, 0);
            }),
            1002);
}

TEST(ValueSlots, DeclarationsNumberSlotsInOrder) {
  SlotTable t(13);
  // The count is passed in and updated: a new variable starts at count + 1, and the count grows by
  // its length. Here the slots are 1, then 2 to 11 for the array, then 12, so the count ends at
  // 12.
  std::int32_t count = 0;
  declare_variable(t, count, ValueKind::Integer, 1);
  declare_variable(t, count, ValueKind::String, 10);  // an array of ten
  declare_variable(t, count, ValueKind::Real, 1);
  EXPECT_EQ(count, 12);
  EXPECT_EQ(t.at(1, count).kind, ValueKind::Integer);
  EXPECT_EQ(t.at(2, count).kind, ValueKind::String);
  EXPECT_EQ(t.at(3, count).kind, ValueKind::Empty);  // only the first slot is typed
  EXPECT_EQ(t.at(12, count).kind, ValueKind::Real);
}

TEST(ValueSlots, DeclarationThatDoesNotFitIsRefused) {
  // The globals of a movie: a table for two slots, declared again by a run
  // without the reset flag.
  SlotTable t(2);
  std::int32_t count = 0;
  declare_variable(t, count, ValueKind::Integer, 1);
  declare_variable(t, count, ValueKind::Integer, 1);
  try {
    // The table has records 0 to 3, so record 3 exists, but it is the spare one above the declared
    // slots and a declaration may not use it.
    declare_variable(t, count, ValueKind::String, 1);
    ADD_FAILURE();
  } catch (const E_RunTimeError& e) {
    EXPECT_EQ(e.code(), 1002);
  }
  EXPECT_EQ(count, 2);
  EXPECT_EQ(t.at(3, count).kind, ValueKind::Empty);  // nothing written

  SlotTable small(5);
  std::int32_t c = 0;
  // Six elements are one more than the table was made for, and a length of 0 is no variable at
  // all. A refused declaration leaves the count alone.
  EXPECT_THROW(declare_variable(small, c, ValueKind::String, 6), E_RunTimeError);
  EXPECT_THROW(declare_variable(small, c, ValueKind::String, 0), E_RunTimeError);
  EXPECT_EQ(c, 0);
  SlotTable none;
  EXPECT_THROW(declare_variable(none, c, ValueKind::Integer, 1), E_RunTimeError);
}

TEST(ValueSlots, LoadTakesTheDeclaredKindAndItsField) {
  SlotTable t(6);
  std::int32_t count = 0;
  declare_variable(t, count, ValueKind::Integer, 3);  // slots 1..3
  declare_variable(t, count, ValueKind::String, 1);   // slot 4
  // The slot is base + subscript - 1, so base 1 with subscript 2 addresses slot 2.
  store_variable(real_value(2.75), true, t, count, 1, 2);  // element 2 -> slot 2
  store_variable(string_value("s"), true, t, count, 4);

  // Filled with text beforehand to show that loading an Integer replaces the kind and the number
  // and leaves the other fields as they were.
  TValue r = string_value("untouched");
  load_variable(r, t, count, 1, 2);
  EXPECT_EQ(r.kind, ValueKind::Integer);  // the array's kind, not the value's
  EXPECT_EQ(r.number, 2.75);
  EXPECT_EQ(r.text.view(), "untouched");
  EXPECT_EQ(t.at(2, count).kind, ValueKind::Empty);  // a store keeps the slot's kind

  load_variable(r, t, count, 4);
  EXPECT_EQ(r.kind, ValueKind::String);
  EXPECT_EQ(r.text.view(), "s");

  // Subscript 0 of an array at slot 1 addresses slot 0; past count + 1 fails.
  load_variable(r, t, count, 1, 0);
  // Subscript 3 addresses slot 3. The table has that record, but with one declared variable the
  // limit is 2, so the declared count decides.
  EXPECT_EQ(error_code_of([] {
              SlotTable t2(2);
              std::int32_t n = 0;
              declare_variable(t2, n, ValueKind::Integer, 1);
              TValue x;
              load_variable(x, t2, n, 1, 3);
            }),
            1002);

  // An Empty slot gives the kind only.
  SlotTable e(1);
  // Set by hand and not through declare_variable, so that slot 1 can be addressed while its kind
  // is still Empty.
  std::int32_t ec = 1;
  TValue keep = integer_value(9);
  load_variable(keep, e, ec, 1);
  EXPECT_EQ(keep.kind, ValueKind::Empty);
  EXPECT_EQ(keep.number, 9);
}

// The bool argument says whether the table holds locals. A local string keeps its wide form next
// to the narrow text; a global keeps the narrow text alone, so characters beyond one byte survive
// only in locals.
TEST(ValueSlots, OnlyLocalStringsTakeTheVariant) {
  TValue s = string_value("narrow");
  VARIANT w = make_bstr("wide");
  s.variant.assign(w);
  platform::variant_clear(&w);
  SlotTable locals(1), globals(1);
  std::int32_t count = 1;
  store_variable(s, true, locals, count, 1);
  store_variable(s, false, globals, count, 1);
  EXPECT_EQ(locals.at(1, count).variant.type(), VT_BSTR);
  EXPECT_TRUE(globals.at(1, count).variant.empty());
  EXPECT_EQ(globals.at(1, count).text.view(), "narrow");
}

// ---- parameter stack -----------------------------------------------------

TEST(ValueStack, LastInFirstOut) {
  TInterpretObject o;
  VARIANT host = make_i4(0);
  for (int i = 1; i <= 3; ++i) {
    TValue v = integer_value(i);
    // Just the middle value has a ref, which shows that it travels with its own value.
    if (i == 2) v.ref = &host;
    push_value(o, v);
  }
  ASSERT_NE(o.stackTop, nullptr);
  EXPECT_EQ(o.stackTop->newer, nullptr);
  EXPECT_EQ(o.stackTop->older->newer, o.stackTop);
  TValue out;
  std::vector<double> order;
  // The same out is filled by each pop. The value 1 comes right after 2, so a pop that did not
  // overwrite the ref with null would leave the old pointer behind.
  while (pop_value(o, out)) {
    order.push_back(out.number);
    EXPECT_EQ(out.ref, out.number == 2 ? &host : nullptr);
  }
  EXPECT_EQ(order, (std::vector<double>{3, 2, 1}));
  EXPECT_EQ(o.stackTop, nullptr);
  EXPECT_FALSE(pop_value(o, out));
}

TEST(ValueStack, ResetGlobalsAndErase) {
  auto* o = new TInterpretObject();
  reset_globals(*o, 3);
  EXPECT_EQ(o->globals.records(), 5);
  o->globalCount = 2;
  o->globals.at(1, 2).text.assign("kept until reset");
  reset_globals(*o, 0);  // code without globals keeps them
  EXPECT_EQ(o->globals.records(), 5);
  EXPECT_EQ(o->globalCount, 2);
  // A positive count replaces the table and starts numbering from 0 again: 1 slot gives 3 records.
  reset_globals(*o, 1);
  EXPECT_EQ(o->globals.records(), 3);
  EXPECT_EQ(o->globalCount, 0);
  // Left on the stack on purpose, as erasing the object must free values that were not popped.
  push_value(*o, string_value("left over"));
  erase_interpret_object(o);  // LeakSanitizer checks the rest
  EXPECT_EQ(o, nullptr);
  // Erasing sets the pointer to null, and a second call on null does nothing.
  erase_interpret_object(o);
}

// ---- VARIANT conversions -------------------------------------------------

TEST(ValueConversion, PushedParameters) {
  TValue v;
  VARIANT b = typed(VT_UI1);
  b.bVal = 200;
  ASSERT_TRUE(pushed_variant_to_value(b, true, v));
  EXPECT_EQ(v.kind, ValueKind::Integer);
  EXPECT_EQ(v.number, 200);

  ASSERT_TRUE(pushed_variant_to_value(make_r8(2.7), true, v));
  EXPECT_EQ(v.kind, ValueKind::Real);
  EXPECT_EQ(v.number, 2.7);

  VARIANT s = make_bstr(std::basic_string<OLECHAR>{u'a', 0x20AC});
  // The flag tells whether the parameter is passed by value. By value, the wide string is kept
  // beside the narrowed text; by reference, only the text is taken.
  TValue by_value, by_ref;
  ASSERT_TRUE(pushed_variant_to_value(s, true, by_value));
  ASSERT_TRUE(pushed_variant_to_value(s, false, by_ref));
  EXPECT_EQ(by_value.kind, ValueKind::String);
  EXPECT_EQ(by_value.text.view(), "a\xAC");
  EXPECT_EQ(by_value.variant.type(), VT_BSTR);
  EXPECT_TRUE(by_ref.variant.empty());
  platform::variant_clear(&s);

  TValue untouched = integer_value(5);
  // VT_I2, VT_BOOL and VT_R4 are refused here although variant_to_value accepts them, so the two
  // conversions cannot stand in for each other. A refusal leaves the value untouched.
  for (VARTYPE vt : std::initializer_list<VARTYPE>{VT_EMPTY, VT_I2, VT_BOOL, VT_R4, VT_DISPATCH, VT_DATE, static_cast<VARTYPE>(VT_BYREF | VT_I4)}) {
    EXPECT_FALSE(pushed_variant_to_value(typed(vt), true, untouched)) << vt;
    EXPECT_EQ(untouched.number, 5);
  }
}

TEST(ValueConversion, PoppedParametersAndWriteBack) {
  // Popping and writing back agree except for Object and OleObject, which pop as a 32-bit number
  // but are not written back. out_number is compared only where a number is expected.
  struct Case {
    ValueKind kind;
    double number;
    const char* text;
    VARTYPE popped;  // VT_ERROR: left as it was
    VARTYPE written;
    double out_number;
  } cases[] = {
      {ValueKind::Integer, 2.7, "", VT_I4, VT_I4, 2},
      {ValueKind::Integer, -2.7, "", VT_I4, VT_I4, -2},
      {ValueKind::Real, 2.7, "", VT_R8, VT_R8, 2.7},
      {ValueKind::Object, 4294967295.0, "", VT_I4, VT_ERROR, -1},
      {ValueKind::OleObject, 7.9, "", VT_I4, VT_ERROR, 7},
      {ValueKind::Char, 0, "c", VT_BSTR, VT_BSTR, 0},
      {ValueKind::String, 0, "done\xE9", VT_BSTR, VT_BSTR, 0},
      {ValueKind::WideString, 1, "", VT_ERROR, VT_ERROR, 0},
      {ValueKind::Empty, 1, "", VT_ERROR, VT_ERROR, 0},
  };
  for (const Case& c : cases) {
    TValue v;
    v.kind = c.kind;
    v.number = c.number;
    v.text.assign(c.text);
    for (bool popping : {true, false}) {
      // Starts as an owned string: a conversion that changes the type has to release it, and one
      // that writes nothing must keep it intact.
      VARIANT out = make_bstr("previous");
      if (popping)
        value_to_popped_variant(v, out);
      else
        write_back(v, out);
      VARTYPE expected = popping ? c.popped : c.written;
      if (expected == VT_ERROR) {
        EXPECT_EQ(out.vt, VT_BSTR) << int(c.kind);
        EXPECT_EQ(units_of(out.bstrVal), wide("previous"));
      } else {
        EXPECT_EQ(out.vt, expected) << int(c.kind);
        if (expected == VT_I4) {
          EXPECT_EQ(out.lVal, c.out_number);
        } else if (expected == VT_R8) {
          EXPECT_EQ(out.dblVal, c.out_number);
        } else {
          EXPECT_EQ(units_of(out.bstrVal), wide(c.text));
        }
      }
      platform::variant_clear(&out);
    }
  }
}

TEST(ValueConversion, WriteBackWalksSlotsUpToCountPlusOne) {
  // Each of these plays a host variable that a parameter refers to; past is tied to a slot that
  // must not be reached.
  VARIANT a = make_i4(0), b = make_bstr("before"), c = make_i4(0), past = make_i4(0);
  {
    SlotTable locals(4);
    std::int32_t count = 0;
    declare_variable(locals, count, ValueKind::Integer, 1);
    declare_variable(locals, count, ValueKind::String, 1);
    declare_variable(locals, count, ValueKind::Object, 1);
    // as the header stores popped parameters: value, then the ref
    TValue n = real_value(2.7);
    store_variable(n, true, locals, count, 1);
    locals.at(1, count).ref = &a;
    store_variable(string_value("done"), true, locals, count, 2);
    locals.at(2, count).ref = &b;
    store_variable(integer_value(77), true, locals, count, 3);
    locals.at(3, count).ref = &c;
    // Passing 4 as the count is what makes record 5 reachable here, while the real count stays 3.
    locals.at(5, 4).kind = ValueKind::Integer;  // beyond count + 1 = 4
    locals.at(5, 4).number = 5;
    locals.at(5, 4).ref = &past;
    // Copies the values out through the refs before it drops the table, so locals tests as false
    // afterwards.
    write_back_and_release(locals, count);
    EXPECT_FALSE(locals);
  }
  EXPECT_EQ(a.vt, VT_I4);
  EXPECT_EQ(a.lVal, 2);  // the parameter's kind decides: Integer, truncated
  EXPECT_EQ(units_of(b.bstrVal), wide("done"));
  EXPECT_EQ(c.lVal, 0);  // Object writes nothing
  EXPECT_EQ(past.lVal, 0);
  platform::variant_clear(&b);
}

TEST(ValueConversion, VariantsReadFromHostOrAutomation) {
  FakeDispatch object;
  struct Case {
    VARIANT v;
    ValueKind kind;
    double number;
    const char* text;
  };
  VARIANT i2 = typed(VT_I2);
  i2.iVal = -3;
  VARIANT boolean = typed(VT_BOOL);
  boolean.boolVal = VARIANT_TRUE;
  VARIANT r4 = typed(VT_R4);
  r4.fltVal = 1.5f;
  VARIANT b = typed(VT_UI1);
  b.bVal = 250;
  // This type holds a pointer to 8-bit characters that the VARIANT does not own, here a local
  // array. A null pointer reads as an empty String.
  VARIANT s8 = typed(kVarString8);
  char eight_bit[] = "eight\xE9";
  s8.byref = eight_bit;
  VARIANT s8null = typed(kVarString8);
  VARIANT d = typed(VT_DISPATCH);
  // The pointer is borrowed without adding a reference, so d must not be cleared: that would
  // release a reference it does not hold.
  d.pdispVal = &object;
  Case cases[] = {
      {i2, ValueKind::Integer, -3, nullptr},
      {make_i4(70000), ValueKind::Integer, 70000, nullptr},
      {boolean, ValueKind::Integer, -1, nullptr},
      {b, ValueKind::Integer, 250, nullptr},
      {r4, ValueKind::Real, 1.5, nullptr},
      {make_r8(-0.25), ValueKind::Real, -0.25, nullptr},
      {s8, ValueKind::String, 0, "eight\xE9"},
      {s8null, ValueKind::String, 0, ""},
      {typed(VT_EMPTY), ValueKind::Empty, 0, nullptr},
  };
  for (Case& c : cases) {
    TValue v;
    ASSERT_TRUE(variant_to_value(c.v, v)) << c.v.vt;
    EXPECT_EQ(v.kind, c.kind) << c.v.vt;
    // A row without text is compared by number. Empty is a successful conversion too, but there
    // only the kind is checked.
    if (c.text) {
      EXPECT_EQ(v.text.view(), c.text);
    } else if (c.kind != ValueKind::Empty) {
      EXPECT_EQ(v.number, c.number);
    }
  }

  VARIANT wide_text = make_bstr(std::basic_string<OLECHAR>{u'x', 0x0142});
  TValue s;
  ASSERT_TRUE(variant_to_value(wide_text, s));
  // Narrowing keeps the low byte, so 0x0142 becomes 0x42.
  EXPECT_EQ(s.text.view(), "x\x42");
  platform::variant_clear(&wide_text);

  {
    // The scope ends the value's life before the last count, which shows that its reference is
    // given back.
    TValue o;
    ASSERT_TRUE(variant_to_value(d, o));
    EXPECT_EQ(o.kind, ValueKind::OleObject);
    EXPECT_EQ(o.variant.get().pdispVal, &object);
    EXPECT_EQ(object.refs(), 2u);  // the value holds its own reference
  }
  EXPECT_EQ(object.refs(), 1u);

  TValue untouched = string_value("as it was");
  for (VARTYPE vt : std::initializer_list<VARTYPE>{VT_NULL, VT_DATE, VT_CY, VT_I8, VT_UNKNOWN, VT_ERROR, static_cast<VARTYPE>(VT_BYREF | VT_I4)}) {
    // A refusal returns false and leaves the kind as it was, so a caller has to look at the result
    // and not at the value.
    EXPECT_FALSE(variant_to_value(typed(vt), untouched)) << vt;
    EXPECT_EQ(untouched.kind, ValueKind::String);
  }
}
