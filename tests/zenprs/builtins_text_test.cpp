// Text routines: cutting, trimming, case, searching, characters and
// numbers as text, called by number with evaluated arguments.
#include <cmath>
#include <limits>

#include "builtins/number_text.h"
#include "builtins_test_helpers.h"

using namespace builtintest;
using namespace zenprs::builtins;

namespace {

// One row of a text test. The arguments are ready-made values, and the name appears in the trace
// when the row fails.
struct TextCase {
  const char* what;
  std::int32_t routine;
  std::vector<TValue> args;
  std::string expected;
};

// The expected value is a double because TValue keeps its number as one, whatever the kind.
struct IntegerCase {
  const char* what;
  std::int32_t routine;
  std::vector<TValue> args;
  double expected;
};

// Copies by the view's length, so a zero byte inside the text survives the comparison.
std::string bytes(const TValue& v) { return std::string(v.text.view()); }

}  // namespace

// In the replace rows, empty matches count too. For a* over baaac there is an empty match before
// b, then aaa, then an empty match before c and one at the end, which gives xbxxcx. The
// replacement is inserted literally, so $1 and \1 in it are not expanded, although \1 inside the
// expression does refer back to a group.
TEST(BuiltinText, StringResults) {
  // Far beyond every integer type. As a count it must act as the whole text and as an offset as
  // past the end, so the routines have to limit it before converting.
  const double huge = 1e300;
  // Counts truncate toward zero, and negative ones give an empty text. Mid counts from 1, and
  // raising a low offset to 1 does not shorten the length: offset -5 with length 2 still gives ab.
  // Chr keeps the low byte, so 321 is 256 + 65 and -191 + 256 is 65, both A. Hex works on 32 bits,
  // which is why -256 gives FFFFFF00 and 2^32 + 16 gives 10. Trim also strips control bytes such
  // as 0x01 but must keep 0xE9, which is negative where char is signed.
  const TextCase cases[] = {
      {"left shorter than asked", kLeft, {text("abc"), integer(5)}, "abc"},
      {"left", kLeft, {text("abc"), integer(2)}, "ab"},
      {"left 0", kLeft, {text("abc"), integer(0)}, ""},
      {"left negative", kLeft, {text("abc"), integer(-1)}, ""},
      {"left truncates the count", kLeft, {text("abc"), real(2.9)}, "ab"},
      {"left huge count", kLeft, {text("abc"), real(huge)}, "abc"},
      {"right", kRight, {text("abc"), integer(2)}, "bc"},
      {"right longer than the text", kRight, {text("abc"), integer(5)}, "abc"},
      {"right 0", kRight, {text("abc"), integer(0)}, ""},
      {"right negative", kRight, {text("abc"), integer(-3)}, ""},
      {"mid", kMid, {text("abcdef"), integer(3), integer(2)}, "cd"},
      {"mid offset 0 counts as 1", kMid, {text("abcdef"), integer(0), integer(2)}, "ab"},
      {"mid negative offset", kMid, {text("abcdef"), integer(-5), integer(2)}, "ab"},
      {"mid runs past the end", kMid, {text("abcdef"), integer(5), integer(10)}, "ef"},
      {"mid offset past the end", kMid, {text("abcdef"), integer(7), integer(1)}, ""},
      {"mid length 0", kMid, {text("abcdef"), integer(2), integer(0)}, ""},
      {"mid huge offset", kMid, {text("abcdef"), real(huge), integer(1)}, ""},
      {"mid huge length", kMid, {text("abcdef"), integer(2), real(huge)}, "bcdef"},
      {"trim tabs and line breaks", kTrim, {text(" \t\r\nabc d\n\x01")}, "abc d"},
      {"trim keeps 0xE9", kTrim, {text("\xE9 x \xE9")}, "\xE9 x \xE9"},
      {"trim of blanks only", kTrim, {text(" \t ")}, ""},
      {"ltrim", kLTrim, {text("  a b  ")}, "a b  "},
      {"rtrim", kRTrim, {text("  a b \t")}, "  a b"},
      {"ucase ASCII only", kUCase, {text("abcXYZ\xE9z{`@")}, "ABCXYZ\xE9Z{`@"},
      {"lcase ASCII only", kLCase, {text("ABCxyz\xC9Z[@")}, "abcxyz\xC9z[@"},
      {"fillchar", kFillChar, {integer(3), text("xy")}, "xxx"},
      {"fillchar of a Char", kFillChar, {integer(2), text("q")}, "qq"},
      {"fillchar count 0", kFillChar, {integer(0), text("x")}, ""},
      {"fillchar negative count", kFillChar, {integer(-2), text("x")}, ""},
      {"fillchar empty value", kFillChar, {integer(3), text("")}, ""},
      {"fillchar truncates", kFillChar, {real(2.9), text("ab")}, "aa"},
      {"chr", kChr, {integer(65)}, "A"},
      {"chr low byte", kChr, {integer(321)}, "A"},
      {"chr negative", kChr, {integer(-191)}, "A"},
      {"chr truncates", kChr, {real(65.9)}, "A"},
      {"chr 0 is one byte", kChr, {integer(0)}, std::string(1, '\0')},
      {"str integer", kStr, {integer(12)}, "12"},
      {"str real", kStr, {real(2.5)}, "2.5"},
      {"hex", kHex, {integer(255)}, "FF"},
      {"hex of -1", kHex, {integer(-1)}, "FFFFFFFF"},
      {"hex of 0", kHex, {integer(0)}, "0"},
      {"hex low 32 bits", kHex, {real(4294967296.0 + 16)}, "10"},
      {"hex truncates", kHex, {real(255.9)}, "FF"},
      {"hex negative", kHex, {integer(-256)}, "FFFFFF00"},
      {"replace with a plus", kReplace, {text("a+"), text("x"), text("caaab")}, "cxb"},
      {"replace empty matches", kReplace, {text("a*"), text("x"), text("baaac")}, "xbxxcx"},
      {"replace the empty expression", kReplace, {text(""), text("-"), text("ab")}, "-a-b-"},
      {"replace by nothing", kReplace, {text("b"), text(""), text("abcb")}, "ac"},
      {"replace text is literal", kReplace, {text("(a)"), text("$1\\1"), text("ab")}, "$1\\1b"},
      {"replace a back-reference", kReplace, {text("(\\w)\\1"), text("_"), text("aabcdd")}, "_bc_"},
      {"replace without a match", kReplace, {text("z"), text("y"), text("abc")}, "abc"},
      {"replace at word edges", kReplace, {text("\\b"), text("|"), text("ab cd")}, "|ab| |cd|"},
      {"replace at the start", kReplace, {text("^"), text(">"), text("ab")}, ">ab"},
      {"replace at the end", kReplace, {text("$"), text("<"), text("ab")}, "ab<"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TValue r = call(c.routine, c.args);
    // The kind is checked apart from the bytes, since later operations on the value go by its
    // kind.
    EXPECT_EQ(r.kind, ValueKind::String);
    EXPECT_EQ(bytes(r), c.expected);
  }
}

// Positions count from 1, so 0 is free to mean not found. Ord has to give 233 for byte 0xE9, not
// the negative number a signed char would yield.
TEST(BuiltinText, IntegerResults) {
  // The strlen text is given with its length, because a plain literal would end at the zero byte.
  // An empty search text is absent for pos (0), but an empty expression matches for find, even at
  // start 4 in abc, just after the last character; start 5 finds nothing. The ^ anchor means the
  // beginning of the text and not the start position, so ^h from 2 finds nothing in hello.
  const IntegerCase cases[] = {
      {"strlen counts bytes", kStrLen, {text(std::string_view("a\0b\xE9", 4))}, 4},
      {"strlen empty", kStrLen, {text("")}, 0},
      {"pos", kPos, {text("lo"), text("hello")}, 4},
      {"pos first occurrence", kPos, {text("l"), text("hello")}, 3},
      {"pos empty find", kPos, {text(""), text("abc")}, 0},
      {"pos absent", kPos, {text("x"), text("abc")}, 0},
      {"pos longer find", kPos, {text("abc"), text("ab")}, 0},
      {"ord", kOrd, {text("A")}, 65},
      {"ord of an empty text", kOrd, {text("")}, 0},
      {"ord high byte", kOrd, {text("\xE9x")}, 233},
      {"find", kFind, {text("l+"), text("hello"), integer(1)}, 3},
      {"find from inside a match", kFind, {text("l+"), text("hello"), integer(4)}, 4},
      {"find after the last match", kFind, {text("l+"), text("hello"), integer(5)}, 0},
      {"find absent", kFind, {text("x"), text("hello"), integer(1)}, 0},
      {"find a back-reference", kFind, {text("(\\w)\\1"), text("hello"), integer(1)}, 3},
      {"find anchored start", kFind, {text("^h"), text("hello"), integer(2)}, 0},
      {"find anchored end", kFind, {text("o$"), text("hello"), integer(1)}, 5},
      {"find empty expression", kFind, {text(""), text("abc"), integer(1)}, 1},
      {"find empty at the end", kFind, {text(""), text("abc"), integer(4)}, 4},
      {"find past the end", kFind, {text(""), text("abc"), integer(5)}, 0},
      {"find start 0 counts as 1", kFind, {text("a"), text("abc"), integer(0)}, 1},
      {"find negative start", kFind, {text("c"), text("abc"), integer(-7)}, 3},
      {"find dot takes line breaks", kFind, {text("a.c"), text("x\na\nc"), integer(1)}, 3},
      {"find huge start", kFind, {text("a"), text("abc"), real(1e300)}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TValue r = call(c.routine, c.args);
    EXPECT_EQ(r.kind, ValueKind::Integer);
    EXPECT_EQ(r.number, c.expected);
  }
}

// The wildcard list: results are positions in the rewritten list.
TEST(BuiltinText, PosXWildcardLists) {
  struct Case {
    const char* find;
    const char* list;
    double expected;
  };
  // Each star item is filled in from Find, and Find between commas is then sought in the list
  // between commas. In ",foo,hello,bar," the match begins at the fifth character, a comma, which
  // is also where hello starts in the list without the outer commas. In the last row the star of
  // b* has become what is left of *a* after its first character. Because commas delimit the
  // search, he does not match inside hello.
  const Case cases[] = {
      {"hello", "foo,he*,bar", 5},  // ",foo,hello,bar,"
      {"hello", "*llo", 1},
      {"hello", "he*x", 0},  // an inner star matches only by chance
      {"hello", "*", 1},
      {"hello", "foo,hello", 5},
      {"hello", "foo,bar", 0},
      {"hello", "hello*", 1},
      {"hello", "hellos*", 0},
      {"hello", "*hello", 1},
      {"hello", "*xhello", 0},
      {"hello", "he*,*lo", 1},
      {"hello", "x,*", 3},
      {"he", "hello*", 0},
      {"", "a,,b", 3},
      {"a,b", "x*", 0},
      // Stars inside Find are plain characters; none of these may loop.
      {"a*", "a*", 1},
      {"*", "*,*", 1},
      {"**x", "*x,*", 1},
      {"*a*", "b*,*", 5},  // ",ba*,*a*,"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.find) + " in " + c.list);
    TValue r = call(kPosX, {text(c.find), text(c.list)});
    EXPECT_EQ(r.kind, ValueKind::Integer);
    EXPECT_EQ(r.number, c.expected);
  }
}

// Find holds stars itself, so a rewrite that scanned its own inserted text again would keep
// growing the list. This row has 2000 items with two stars each to make that show.
TEST(BuiltinText, PosXWithManyStarsStaysBounded) {
  std::string list;
  for (int i = 0; i < 2000; ++i) list += "*a*,";
  // A lone star stands for whatever Find is, so a match is certain. Only its presence is checked,
  // because its position depends on how the items before it were rewritten.
  list += "*";
  TValue r = call(kPosX, {text("x*y*z"), text(list)});
  EXPECT_EQ(r.kind, ValueKind::Integer);
  EXPECT_GT(r.number, 0);
}

// Covers unclosed and stray brackets, repeats with nothing to repeat or doubled, reversed bounds,
// a lone backslash, a reference to a missing group and a lookahead. Find and replace must both
// refuse each one with a run-time error.
TEST(BuiltinText, MalformedExpressionsEndTheRunWithCode0) {
  for (const char* bad : {"(", "a)", "[a", "*a", "a**", "a{3,2}", "\\", "\\1", "(?=a)"}) {
    SCOPED_TRACE(bad);
    Failure f = failure_of(kFind, {text(bad), text("abc"), integer(1)});
    // Code 0 proves that an error was raised, since a call that succeeds leaves -1 in the Failure.
    EXPECT_EQ(f.code, 0);
    EXPECT_NE(f.message.find("regular expression"), std::string::npos) << f.message;
    f = failure_of(kReplace, {text(bad), text("x"), text("abc")});
    EXPECT_EQ(f.code, 0);
  }
}

// Num answers with Integer kind even when the value has a fraction, so 2.5 comes back as an
// Integer holding 2.5.
TEST(BuiltinText, NumReadsWholeHexAndFloatingNumbersAsIntegerKind) {
  struct Case {
    const char* source;
    double expected;
  };
  // Hex is read as a signed 32-bit number: $FFFFFFFF is -1, while $7fffffff stays 2147483647. A
  // sign goes before the dollar, so -$10 is -16. Decimal input has no such limit, as 99999999999
  // shows, and 1e-400, too small for a double, becomes 0 instead of failing.
  const Case cases[] = {
      {"12", 12}, {"$1F", 31}, {"2.5", 2.5}, {"  12", 12}, {"12  ", 12}, {"-$10", -16},
      {"$FFFFFFFF", -1}, {"$7fffffff", 2147483647}, {"+7", 7}, {"-2147483648", -2147483648.0},
      {"99999999999", 99999999999.0}, {"1e3", 1000}, {"1E-2", 0.01}, {".5", 0.5}, {"5.", 5},
      {"-0.25", -0.25}, {"1e-400", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    TValue r = call(kNum, {text(c.source)});
    EXPECT_EQ(r.kind, ValueKind::Integer);
    EXPECT_EQ(r.number, c.expected);
  }
}

TEST(BuiltinText, NumFailsWithTheConversionError) {
  // Nine hex digits do not fit 32 bits, and 1E400 overflows a double. The forms 0x1F, inf and nan
  // are ones that the C library's strtod accepts, so the parser has to rule them out itself. The
  // message quotes the source unchanged, even when it is empty.
  for (const char* bad : {"", "abc", "$", "$123456789", "1 2", "0x1F", "inf", "nan", "- 7", "1e",
                          "1E400", "1,5", "$-1", "."}) {
    SCOPED_TRACE(bad);
    Failure f = failure_of(kNum, {text(bad)});
    EXPECT_EQ(f.code, 0);
    EXPECT_EQ(f.message, std::string("'") + bad + "' is not a valid floating point value");
  }
}

// The separator takes the place of the dot and is not an extra choice: with a comma set, 2.5 no
// longer parses. Blanks around the number are still allowed, so " -1,5E2 " reads as -150.
TEST(BuiltinText, NumbersFollowTheDecimalSeparator) {
  double v = 0;
  EXPECT_TRUE(parse_number("2,5", ',', v));
  EXPECT_EQ(v, 2.5);
  EXPECT_FALSE(parse_number("2.5", ',', v));
  EXPECT_TRUE(parse_number(" -1,5E2 ", ',', v));
  EXPECT_EQ(v, -150);
  EXPECT_EQ(format_general(2.5, ','), "2,5");
  EXPECT_EQ(format_general(-1.5e-7, ','), "-1,5E-7");
}

// Numbers are rounded to 15 significant digits, which turns 0.1 + 0.2 into 0.3.
TEST(BuiltinText, GeneralNumberFormat) {
  struct Case {
    double x;
    const char* expected;
  };
  // Rounding comes before the choice of form: 999999999999999.9 rounds up to 1E15, while
  // 123456789012345 still fits in 15 digits and prints in full. At the small end 0.0001 stays
  // plain and 0.00001 becomes 1E-5. Negative zero must lose its sign.
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {12, "12"},
      {100, "100"},
      {-7, "-7"},
      {2.5, "2.5"},
      {-0.1, "-0.1"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {999999999999999.9, "1E15"},
      {1e20, "1E20"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"},
      {-1.23e100, "-1.23E100"},
      {4294967295.0, "4294967295"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::nan(""), "NAN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(format_general(c.x, '.'), c.expected);
  }
}

// No code page is involved: byte 0xE9 widens to the unit 0x00E9, and narrowing gives the same byte
// back.
TEST(BuiltinText, WideStringsWidenAndNarrowByteForByte) {
  TValue wide = call(kStringToWide, {text("ab\xE9")});
  ASSERT_EQ(wide.kind, ValueKind::WideString);
  // Must hold before bstrVal is read, since that is one member of a union selected by the type
  // tag.
  ASSERT_EQ(wide.variant.type(), VT_BSTR);
  BSTR b = wide.variant.get().bstrVal;
  ASSERT_EQ(platform::sys_string_len(b), 3u);
  EXPECT_EQ(static_cast<unsigned>(b[2]), 0xE9u);

  TValue back = call(kWideToString, {wide});
  EXPECT_EQ(back.kind, ValueKind::String);
  EXPECT_EQ(bytes(back), "ab\xE9");

  // 0x20AC does not fit in a byte. Narrowing keeps its low byte, 0xAC, instead of substituting a
  // character.
  const OLECHAR euro[] = {0x20AC, 'x', 0};
  TValue w;
  w.kind = ValueKind::WideString;
  VARIANT v;
  // The variant is put together by hand, initialised first and then given its tag and string,
  // before take hands it to the value. The test does not free the string itself.
  platform::variant_init(&v);
  v.vt = VT_BSTR;
  v.bstrVal = platform::sys_alloc_string(euro);
  w.variant.take(v);
  EXPECT_EQ(bytes(call(kWideToString, {w})), "\xAC" "x");

  // A WideString value whose variant was never filled must narrow to an empty text. In the other
  // direction, an empty text still yields a variant of string type.
  TValue empty;
  empty.kind = ValueKind::WideString;
  EXPECT_EQ(bytes(call(kWideToString, {empty})), "");
  EXPECT_EQ(call(kStringToWide, {text("")}).variant.type(), VT_BSTR);
}

TEST(BuiltinText, ResultMayBeTheArgumentRecord) {
  // The engine may evaluate an argument into the record that receives the
  // result.
  BuiltinContext context;
  TValue v = text("  abc  ");
  // Calls call_routine directly, because the call helper keeps a separate result record. With v as
  // both argument and result, a routine that cleared the result before reading its argument would
  // lose the text.
  call_routine(row_of(kTrim), context, &v, 1, v);
  EXPECT_EQ(bytes(v), "abc");
  call_routine(row_of(kUCase), context, &v, 1, v);
  EXPECT_EQ(bytes(v), "ABC");
}

// A count of 1e12 has to end as a run-time error with its own message. An escaping allocation
// exception would not be caught by failure_of and would fail the test.
TEST(BuiltinText, HugeCountsRunOutOfMemoryInsteadOfCrashing) {
  Failure f = failure_of(kFillChar, {real(1e12), text("x")});
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.message, "Out of memory");
}

// NaN has no integer value and cannot be limited to a range the way left limits 1e300. Hex does
// not limit either, so 1e30 raises the same error.
TEST(BuiltinText, NotANumberArgumentsRaiseInsteadOfGuessing) {
  const double nan = std::nan("");
  // Borrows TextCase for its name, routine and arguments. The expected text stays empty and
  // unread, because a failing call gives no result.
  for (auto c : {TextCase{"left", kLeft, {text("abc"), real(nan)}, ""},
                 TextCase{"chr", kChr, {real(nan)}, ""},
                 TextCase{"hex", kHex, {real(1e30)}, ""}}) {
    SCOPED_TRACE(c.what);
    Failure f = failure_of(c.routine, c.args);
    EXPECT_EQ(f.code, 0);
    EXPECT_EQ(f.message, "Invalid floating point operation");
  }
}
