// The VARIANT/BSTR seam: on win32 these run against oleaut32 itself, so the
// same expectations pin the posix stand-in to the real behaviour.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/variant.h"
#include "values_test_helpers.h"

using valuetest::FakeDispatch;
using valuetest::make_bstr;
using valuetest::make_i4;
using valuetest::make_r8;
using valuetest::units_of;
using valuetest::wide;

TEST(VariantSeam, BstrIsLengthPrefixedAndTerminated) {
  const OLECHAR text[] = {u'a', 0, u'c'};  // an embedded zero counts
  // The explicit length is what carries the zero in the middle; a scan for a terminator would stop
  // after one unit.
  BSTR b = platform::sys_alloc_string_len(text, 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(platform::sys_string_len(b), 3u);
  std::uint32_t prefix;
  // The prefix sits in the four bytes just before the address a BSTR points to. Three units of two
  // bytes each give 6.
  std::memcpy(&prefix, reinterpret_cast<const char*>(b) - 4, 4);
  EXPECT_EQ(prefix, 6u);  // bytes, not units
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[3], 0);  // terminator
  platform::sys_free_string(b);

  // With no source text only the length and the terminator are checked, because the units in
  // between have no promised content.
  BSTR zeros = platform::sys_alloc_string_len(nullptr, 2);
  ASSERT_NE(zeros, nullptr);
  EXPECT_EQ(platform::sys_string_len(zeros), 2u);
  EXPECT_EQ(zeros[2], 0);
  platform::sys_free_string(zeros);

  const OLECHAR z[] = {u'h', u'i', 0};
  BSTR copied = platform::sys_alloc_string(z);
  EXPECT_EQ(units_of(copied), wide("hi"));
  platform::sys_free_string(copied);

  EXPECT_EQ(platform::sys_string_len(nullptr), 0u);
  EXPECT_EQ(platform::sys_alloc_string(nullptr), nullptr);
  platform::sys_free_string(nullptr);
}

TEST(VariantSeam, CopyDuplicatesStringsAndCountsReferences) {
  VARIANT s = make_bstr("abc");
  VARIANT copy;
  platform::variant_init(&copy);
  ASSERT_EQ(platform::variant_copy(&copy, &s), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  // Separate buffers are what let the source be cleared below while the copy keeps its text.
  EXPECT_NE(copy.bstrVal, s.bstrVal);
  EXPECT_EQ(units_of(copy.bstrVal), wide("abc"));
  EXPECT_EQ(platform::variant_clear(&s), S_OK);
  EXPECT_EQ(s.vt, VT_EMPTY);
  EXPECT_EQ(units_of(copy.bstrVal), wide("abc"));

  FakeDispatch object;
  VARIANT d;
  platform::variant_init(&d);
  d.vt = VT_DISPATCH;
  d.pdispVal = &object;
  // The count starts at 1 for the local object, this makes 2, and the copy makes 3. Clearing both
  // VARIANTs then brings it back to 1.
  object.AddRef();  // the variant's reference
  // The destination still holds "abc" here, so this also covers copying over a VARIANT that owns
  // something.
  ASSERT_EQ(platform::variant_copy(&copy, &d), S_OK);  // also frees the copied string
  EXPECT_EQ(copy.pdispVal, &object);
  EXPECT_EQ(object.refs(), 3u);
  platform::variant_clear(&copy);
  platform::variant_clear(&d);
  EXPECT_EQ(object.refs(), 1u);

  // Both helpers return the count after the change, and the pair leaves it balanced. A null object
  // is accepted and reported as 0.
  EXPECT_EQ(platform::dispatch_add_ref(&object), 2u);
  EXPECT_EQ(platform::dispatch_release(&object), 1u);
  EXPECT_EQ(platform::dispatch_add_ref(nullptr), 0u);
}

TEST(VariantSeam, ByReferenceVariantsCopyTheReferenceOnly) {
  BSTR owned = platform::sys_alloc_string_len(wide("x").data(), 1);
  VARIANT r;
  platform::variant_init(&r);
  r.vt = VT_BYREF | VT_BSTR;
  // The VARIANT holds the address of the local variable, not the string, so ownership stays with
  // the local and it is freed by hand at the end.
  r.pbstrVal = &owned;
  VARIANT copy;
  platform::variant_init(&copy);
  ASSERT_EQ(platform::variant_copy(&copy, &r), S_OK);
  // The same address, not a new string: a change made through either VARIANT would reach the same
  // local.
  EXPECT_EQ(copy.pbstrVal, &owned);
  EXPECT_EQ(platform::variant_clear(&copy), S_OK);  // does not free the referenced string
  EXPECT_EQ(units_of(owned), wide("x"));
  platform::sys_free_string(owned);
}

TEST(VariantSeam, UnknownTypesAreRefused) {
  VARIANT odd;
  platform::variant_init(&odd);
  odd.vt = 0x100;  // the host's own 8-bit string type
  VARIANT copy;
  platform::variant_init(&copy);
  EXPECT_EQ(platform::variant_copy(&copy, &odd), DISP_E_BADVARTYPE);
  EXPECT_EQ(platform::variant_clear(&odd), DISP_E_BADVARTYPE);
  // A refused clear leaves the type as it was, so code holding such a value cannot count on
  // VT_EMPTY afterwards.
  EXPECT_EQ(odd.vt, 0x100);
}

TEST(VariantSeam, OwningWrapperCopiesAndMoves) {
  platform::Variant a;
  VARIANT s = make_bstr("hello");
  a.assign(s);
  // The wrapper made its own copy in assign, so the source can go at once.
  platform::variant_clear(&s);
  platform::Variant b = a;
  EXPECT_NE(a.get().bstrVal, b.get().bstrVal);
  platform::Variant c = std::move(a);
  // The move empties its source, so the string has one owner and is not freed twice.
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(units_of(c.get().bstrVal), wide("hello"));
  VARIANT t = make_bstr("taken");
  b.take(t);
  // take moves the string out of the plain VARIANT, which is why there is no variant_clear for it
  // here, unlike after assign above.
  EXPECT_EQ(t.vt, VT_EMPTY);
  EXPECT_EQ(units_of(b.get().bstrVal), wide("taken"));
}

namespace {

struct ChangeCase {
  const char* name;
  // A function instead of a value, so the strings are allocated when a case runs, and the test
  // body that calls it frees the result.
  VARIANT (*source)();
  std::uint16_t flags;
  VARTYPE target;
  HRESULT status;
  // expected result, when status is S_OK
  double number;
  // Null means that number is compared instead. An empty string is a real expectation, as in the
  // "empty to text" row.
  const char* text;
};

VARIANT i4(std::int32_t n) { return make_i4(n); }
VARIANT r8(double d) { return make_r8(d); }
VARIANT boolean(bool b) {
  VARIANT v;
  platform::variant_init(&v);
  v.vt = VT_BOOL;
  // VARIANT_TRUE is -1, which is why the table expects -1 where a true value turns into a number.
  v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}
VARIANT empty() {
  VARIANT v;
  platform::variant_init(&v);
  return v;
}
VARIANT null() {
  VARIANT v = empty();
  v.vt = VT_NULL;
  return v;
}
VARIANT str(const char* s) { return make_bstr(std::string(s)); }

// Widens each numeric type to double so that one table column can serve them all. The fallback is
// a number that no row expects, so an unforeseen type fails the comparison.
double number_of(const VARIANT& v) {
  switch (v.vt) {
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_UI1: return v.bVal;
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    case VT_BOOL: return v.boolVal;
    default: return -12345;
  }
}

// Keeps only the low byte of each unit, which is enough for the plain ASCII texts in the table.
std::string narrow_text(BSTR b) {
  std::string s;
  for (OLECHAR c : units_of(b)) s.push_back(static_cast<char>(c));
  return s;
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. A value outside the
// target's range is an error and is not wrapped, as with 40000 into VT_I2. Doubles become text
// with at most 15 significant digits, so a third prints fifteen threes, while a VT_R4 is printed
// to its own shorter precision: 0.1f gives "0.1", not the digits of its double value. In a row
// that expects failure, the number is a placeholder and is not compared.
const ChangeCase kChanges[] = {
    {"int to double", [] { return i4(7); }, 0, VT_R8, S_OK, 7, nullptr},
    {"half rounds to even down", [] { return r8(2.5); }, 0, VT_I4, S_OK, 2, nullptr},
    {"half rounds to even up", [] { return r8(3.5); }, 0, VT_I4, S_OK, 4, nullptr},
    {"negative half", [] { return r8(-2.5); }, 0, VT_I4, S_OK, -2, nullptr},
    {"near half", [] { return r8(2.6); }, 0, VT_I2, S_OK, 3, nullptr},
    {"byte in range", [] { return i4(255); }, 0, VT_UI1, S_OK, 255, nullptr},
    {"byte too large", [] { return r8(256); }, 0, VT_UI1, DISP_E_OVERFLOW, 0, nullptr},
    {"byte negative", [] { return i4(-1); }, 0, VT_UI1, DISP_E_OVERFLOW, 0, nullptr},
    {"int32 too large", [] { return r8(3e9); }, 0, VT_I4, DISP_E_OVERFLOW, 0, nullptr},
    {"true to int", [] { return boolean(true); }, 0, VT_I4, S_OK, -1, nullptr},
    {"zero to bool", [] { return i4(0); }, 0, VT_BOOL, S_OK, 0, nullptr},
    {"five to bool", [] { return i4(5); }, 0, VT_BOOL, S_OK, -1, nullptr},
    {"empty to int", [] { return empty(); }, 0, VT_I4, S_OK, 0, nullptr},
    {"null to int", [] { return null(); }, 0, VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
    {"text to int", [] { return str("42"); }, 0, VT_I4, S_OK, 42, nullptr},
    {"blanks around", [] { return str(" 12 "); }, 0, VT_I4, S_OK, 12, nullptr},
    {"text to double", [] { return str("2.5"); }, 0, VT_R8, S_OK, 2.5, nullptr},
    {"exponent", [] { return str("-1.5e3"); }, 0, VT_R8, S_OK, -1500, nullptr},
    {"not a number", [] { return str("abc"); }, 0, VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
    {"empty text", [] { return str(""); }, 0, VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
    {"true text", [] { return str("True"); }, 0, VT_BOOL, S_OK, -1, nullptr},
    {"false text", [] { return str("false"); }, 0, VT_BOOL, S_OK, 0, nullptr},
    {"int to text", [] { return i4(-12); }, 0, VT_BSTR, S_OK, 0, "-12"},
    {"double to text", [] { return r8(2.5); }, 0, VT_BSTR, S_OK, 0, "2.5"},
    {"whole double to text", [] { return r8(100); }, 0, VT_BSTR, S_OK, 0, "100"},
    {"bool to text", [] { return boolean(true); }, 0, VT_BSTR, S_OK, 0, "-1"},
    {"bool to word", [] { return boolean(false); }, VARIANT_ALPHABOOL, VT_BSTR, S_OK, 0, "False"},
    {"empty to text", [] { return empty(); }, 0, VT_BSTR, S_OK, 0, ""},
    {"anything to empty", [] { return i4(3); }, 0, VT_EMPTY, S_OK, 0, nullptr},
    {"large double to text", [] { return r8(1e20); }, 0, VT_BSTR, S_OK, 0, "1E+20"},
    {"tenth to text", [] { return r8(0.1); }, 0, VT_BSTR, S_OK, 0, "0.1"},
    {"negative half to zero", [] { return r8(-0.5); }, 0, VT_I4, S_OK, 0, nullptr},
    {"short overflow", [] { return i4(40000); }, 0, VT_I2, DISP_E_OVERFLOW, 0, nullptr},
    {"leading point", [] { return str(".5"); }, 0, VT_R8, S_OK, 0.5, nullptr},
    {"plus sign", [] { return str("+3"); }, 0, VT_I4, S_OK, 3, nullptr},
    {"two numbers", [] { return str("3 4"); }, 0, VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
    {"thousands", [] { return str("1,000"); }, 0, VT_I4, S_OK, 1000, nullptr},
    {"small to text", [] { return r8(0.00001); }, 0, VT_BSTR, S_OK, 0, "1E-05"},
    {"third to text", [] { return r8(1.0/3); }, 0, VT_BSTR, S_OK, 0, "0.333333333333333"},
    {"single to text", [] { VARIANT v = empty(); v.vt = VT_R4; v.fltVal = 0.1f; return v; }, 0, VT_BSTR, S_OK, 0, "0.1"},
    {"yes to bool", [] { return str("yes"); }, 0, VT_BOOL, DISP_E_TYPEMISMATCH, 0, nullptr},
};

class VariantChange : public ::testing::TestWithParam<ChangeCase> {};

}  // namespace

TEST_P(VariantChange, MatchesTheSystemConversion) {
  const ChangeCase& c = GetParam();
  VARIANT src = c.source();
  VARIANT dest;
  // The destination must be a valid VARIANT before the call, since a conversion releases whatever
  // it holds.
  platform::variant_init(&dest);
  HRESULT hr = platform::variant_change_type(&dest, &src, c.flags, c.target);
  EXPECT_EQ(hr, c.status);
  // After a failure there is no result to look at, and a status that differs from the table has
  // already been reported above.
  if (hr == S_OK && c.status == S_OK) {
    EXPECT_EQ(dest.vt, c.target);
    if (c.text) {
      EXPECT_EQ(narrow_text(dest.bstrVal), c.text);
    } else if (c.target != VT_EMPTY) {
      EXPECT_EQ(number_of(dest), c.number);
    }
  }
  // Runs for failed conversions too; a text result is a string that this test owns.
  platform::variant_clear(&dest);
  platform::variant_clear(&src);
}

INSTANTIATE_TEST_SUITE_P(Table, VariantChange, ::testing::ValuesIn(kChanges),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "int to
                           // double" becomes "int_to_double". Row names must stay distinct after
                           // this replacement, or the suite will not register.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(VariantSeam, ChangeTypeInPlaceAndThroughReferences) {
  VARIANT v = make_bstr("5");
  // Source and destination are the same VARIANT, so the text has to be read before its string is
  // released.
  ASSERT_EQ(platform::variant_change_type(&v, &v, 0, VT_I4), S_OK);  // the string is freed
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 5);

  LONG n = 9;
  VARIANT r;
  platform::variant_init(&r);
  r.vt = VT_BYREF | VT_I4;
  r.plVal = &n;
  VARIANT d;
  platform::variant_init(&d);
  // The conversion follows the pointer to n and stores a plain double, so the result no longer
  // depends on the local. The by-reference source owns nothing and needs no clear.
  ASSERT_EQ(platform::variant_change_type(&d, &r, 0, VT_R8), S_OK);
  EXPECT_EQ(d.vt, VT_R8);
  EXPECT_EQ(d.dblVal, 9.0);
}

TEST(VariantSeam, ObjectsConvertThroughTheirValueProperty) {
  FakeDispatch object(31);
  VARIANT d;
  platform::variant_init(&d);
  d.vt = VT_DISPATCH;
  // Lent without an AddRef, so this VARIANT must not be cleared: that would release a reference it
  // never took.
  d.pdispVal = &object;
  VARIANT out;
  platform::variant_init(&out);
  ASSERT_EQ(platform::variant_change_type(&out, &d, 0, VT_I4), S_OK);
  EXPECT_EQ(out.lVal, 31);
  // Only a lower bound, so the test does not fix how often the conversion asks the object.
  EXPECT_GE(object.invokes(), 1);
  EXPECT_EQ(object.refs(), 1u);  // nothing kept
}
