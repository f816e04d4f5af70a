// The property text: entry lines, code blocks, the line reader, entry
// search, value rules, and the binary value form.
#include <gtest/gtest.h>

#include <string>

#include "memory_istream.h"
#include "platform/ansi_text.h"
#include "proptext/binary_value.h"
#include "proptext/prop_text.h"
#include "zenprs.h"

namespace pt = lxclient::proptext;
using zen_test::MemoryIStream;

namespace {

// Fills the one union field that belongs to the type. For VT_BOOL any non-zero number becomes
// VARIANT_TRUE, which is -1 and not 1.
VARIANT of_int(VARTYPE vt, int32_t n) {
  VARIANT v{};
  v.vt = vt;
  if (vt == VT_I2) v.iVal = static_cast<int16_t>(n);
  if (vt == VT_I4) v.lVal = n;
  if (vt == VT_UI1) v.bVal = static_cast<uint8_t>(n);
  if (vt == VT_BOOL) v.boolVal = n ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT of_real(double d) {
  VARIANT v{};
  v.vt = VT_R8;
  v.dblVal = d;
  return v;
}

// A variant that owns its wide string.
struct Wide {
  explicit Wide(const char* text) {
    v.vt = VT_BSTR;
    v.bstrVal = platform::ansi_to_bstr(text);
  }
  ~Wide() { platform::variant_clear(&v); }
  VARIANT v{};
};

TEST(PropText, WriteProp_WritesEachValueTypeAtTheLevel) {
  // The table below copies the variants bit by bit, sharing their strings. These two own the
  // strings, so they must live as long as the table.
  Wide text("a b:c");
  Wide empty("");
  VARIANT object{};
  object.vt = VT_DISPATCH;
  const struct {
    VARIANT value;
    const char* line;
  } cases[] = {
      {of_int(VT_I2, -5), "  Left : -5\r\n"},
      {of_int(VT_I4, 123456), "  Left : 123456\r\n"},
      {of_int(VT_UI1, 200), "  Left : 200\r\n"},
      {of_real(2.7), "  Left : 3\r\n"},
      {of_real(-2.7), "  Left : -3\r\n"},
      {text.v, "  Left : a b:c\r\n"},
      {empty.v, "  Left : \r\n"},
      {of_int(VT_BOOL, 1), "  Left : True\r\n"},
      {of_int(VT_BOOL, 0), "  Left : False\r\n"},
      {object, ""},
  };
  // The level is the number of blanks before the name, hence two in each expected line. Reals are
  // written rounded to the nearest whole number, 2.7 as 3 and -2.7 as -3. A type with no text
  // form, such as an object, writes nothing and answers 0.
  pt::TextState state;
  state.level = 2;
  for (const auto& c : cases) {
    MemoryIStream s;
    pt::HostStream out(&s);
    EXPECT_EQ(pt::WriteProp(out, state, "Left", c.value), *c.line ? 1 : 0) << c.line;
    EXPECT_EQ(s.bytes, c.line);
  }
}

TEST(PropText, ReadLine_SplitsAtCrSkipsTheByteAfterAndReadsTheLastLineWithoutCr) {
  const std::string long_line(9000, 'x');
  // The byte after a CR is dropped whatever it is, so "two\rXthree" gives "two" and "three"
  // without the X. The 9000-character line has to come back in one piece, and the last line counts
  // though no CR ends it.
  MemoryIStream s("one\r\n\r\ntwo\rXthree\r\n" + long_line + "\r\nlast");
  pt::HostStream in(&s);
  std::string line;
  std::vector<std::string> lines;
  while (pt::ReadLine(in, line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "two", "three", long_line, "last"}));
  EXPECT_EQ(s.pos, s.bytes.size());
}

TEST(PropText, ReadLine_ACrAtTheVeryEndStopsAtTheEnd) {
  MemoryIStream s("end\r");
  pt::HostStream in(&s);
  std::string line;
  EXPECT_EQ(pt::ReadLine(in, line), 1);
  EXPECT_EQ(line, "end");
  // There is no byte after this CR to skip, so the position has to stay at the end, 4, and the
  // next read finds nothing.
  EXPECT_EQ(s.pos, 4u);
  EXPECT_EQ(pt::ReadLine(in, line), 0);
}

TEST(PropText, FindEntry_SkipsBlankLinesAndLeavesAnEntryOfAnotherName) {
  MemoryIStream s("\r\n   \r\n  Left : 5\r\n Top : 6\r\n\r\n");
  pt::HostStream in(&s);
  std::string line;
  EXPECT_EQ(pt::FindEntry(in, line, "Top"), pt::kNotFound);
  // A miss puts the position back to where the search began, before the blank lines, so the caller
  // can try another name on the same entry. A hit moves past the line, which is why Top is found
  // after Left.
  EXPECT_EQ(s.pos, 0u);
  EXPECT_EQ(pt::FindEntry(in, line, "Left"), pt::kFound);
  EXPECT_EQ(pt::LineValue(line), "5");
  EXPECT_EQ(pt::FindEntry(in, line, "Top"), pt::kFound);
  // Only blank lines are left, which is a different answer from meeting another entry. Asking
  // again gives the same answer.
  EXPECT_EQ(pt::FindEntry(in, line, "Locked"), pt::kOnlyBlank);
  EXPECT_EQ(pt::FindEntry(in, line, "Locked"), pt::kOnlyBlank);
}

TEST(PropText, FindEntry_MatchesWholeLinesAndIsCaseSensitive) {
  // The name has to match the whole word up to a blank, a colon or the end of the line. So "{"
  // doesn't match "{Length : 4", and a block with a length can be told from one without.
  const struct {
    const char* text;
    const char* name;
    int answer;
  } cases[] = {
      {" PROPS\r\n", "PROPS", pt::kFound},   {"props\r\n", "PROPS", pt::kNotFound},
      {"{\r\n", "{", pt::kFound},            {"{Length : 4\r\n", "{Length", pt::kFound},
      {"{Length : 4\r\n", "{", pt::kNotFound}, {"  }  \r\n", "}", pt::kFound},
      {"Name:x\r\n", "Name", pt::kFound},    {"", "Name", pt::kOnlyBlank},
  };
  for (const auto& c : cases) {
    MemoryIStream s(c.text);
    pt::HostStream in(&s);
    std::string line;
    EXPECT_EQ(pt::FindEntry(in, line, c.name), c.answer) << c.text;
  }
}

TEST(PropText, LineValueAndValueRules) {
  // The value starts after the first colon and the blank behind it. Later colons and trailing
  // blanks belong to the value; a line without a colon has an empty one.
  EXPECT_EQ(pt::LineValue("Book : a : b "), "a : b ");
  EXPECT_EQ(pt::LineValue("Book : "), "");
  EXPECT_EQ(pt::LineValue("Book :"), "");
  EXPECT_EQ(pt::LineValue("Book"), "");
  for (const char* t : {"True", " true ", "TRUE"}) EXPECT_TRUE(pt::ValueIsTrue(t)) << t;
  for (const char* t : {"False", "1", "yes", "TRUEx", ""}) EXPECT_FALSE(pt::ValueIsTrue(t)) << t;
  int32_t n = 0;
  std::string error;
  EXPECT_TRUE(pt::ValueToInt(" -42", n, &error));
  EXPECT_EQ(n, -42);
  EXPECT_TRUE(pt::ValueToInt("-2147483648", n, &error));
  EXPECT_EQ(n, INT32_MIN);
  // Rejects empty text, trailing letters, an inner blank and numbers out of range; 2147483648 is
  // one more than a 32-bit integer holds. The message quotes the text as it was given.
  for (const char* t : {"", "abc", "12x", "2147483648", "99999999999999999999", "- 1"}) {
    EXPECT_FALSE(pt::ValueToInt(t, n, &error)) << t;
    EXPECT_EQ(error, "'" + std::string(t) + "' is not a valid integer value");
  }
}

TEST(PropText, SameText_IgnoresCaseAndTakesNullAsEmpty) {
  EXPECT_TRUE(pt::SameText("Cast", "cAST"));
  EXPECT_TRUE(pt::SameText(nullptr, nullptr));
  EXPECT_TRUE(pt::SameText(nullptr, ""));
  EXPECT_FALSE(pt::SameText("Cast", "Cast2"));
  EXPECT_FALSE(pt::SameText("a", nullptr));
}

// Frees the code a test leaves in the member, so a failed assertion doesn't leak it. It also runs
// when no code was made and the pointer is still null.
class CodeBlock : public ::testing::Test {
 protected:
  void TearDown() override { DestroyCode(&code); }
  TCodeObject* code = nullptr;
};

TEST_F(CodeBlock, WriteThenRead_KeepsASourceWithCrLfPairsExactly) {
  const char* source = "Procedure(_Info : String);\r\nBegin\r\n  \r\nEnd.";
  ASSERT_EQ(CreateParseModule(1, source, &code, 0, 0), 1);
  MemoryIStream s;
  pt::HostStream io(&s);
  pt::TextState state;
  state.level = 1;
  ASSERT_EQ(pt::WriteCode(io, state, "OnInfo", code), 1);
  // Writing indents the block by the level and has to give the level back unchanged for the
  // entries that follow.
  EXPECT_EQ(state.level, 1);
  EXPECT_EQ(s.bytes, std::string(" OnInfo\r\n {Length : 43\r\n") + source + "\r\n }\r\n");

  // An entry after the block shows that reading stops right behind the closing brace: Next must
  // still be found afterwards.
  s.bytes += " Next : 1\r\n";
  s.pos = 0;
  TCodeObject* loaded = nullptr;
  std::string error, text;
  ASSERT_EQ(pt::ReadCode(io, 5, "OnInfo", error, 0, 0, &loaded, text), 1) << error;
  EXPECT_EQ(text, source);
  const char* back = nullptr;
  GetSource(loaded, &back);
  EXPECT_STREQ(back, source);
  std::string line;
  EXPECT_EQ(pt::FindEntry(io, line, "Next"), pt::kFound);
  // This second code object isn't the fixture's, so the test destroys it itself.
  DestroyCode(&loaded);
}

TEST_F(CodeBlock, WriteCode_WritesNothingWithoutSource) {
  MemoryIStream s;
  pt::HostStream io(&s);
  pt::TextState state;
  EXPECT_EQ(pt::WriteCode(io, state, "OnInfo", nullptr), 0);
  EXPECT_EQ(s.bytes, "");
}

TEST_F(CodeBlock, ReadCode_AnswersAndErrors) {
  using namespace std::string_literals;
  // A missing entry isn't an error: the answer is 1 and no code is made. With a length, exactly
  // that many bytes are the source and a brace must follow, so 2 for "abc" fails on the left-over
  // "c". Without a length, the source runs to the line holding the brace, with inner blank lines
  // and indents kept. The last row needs the s suffix, or the text would end at its null byte.
  const struct {
    std::string text;
    int answer;
    const char* error;
    const char* source;  // null: no code made
  } cases[] = {
      {"Other\r\n", 1, "", nullptr},
      {"OnInfo\r\n{Length : 3\r\nabc\r\n}\r\n", 1, "", "abc"},
      {"OnInfo\r\n{Length : 0\r\n\r\n}\r\n", 1, "", ""},
      {"OnInfo\r\n{Length : 30\r\nabc\r\n}\r\n", 0, "\"}\" expected!", nullptr},
      {"OnInfo\r\n{Length : 2147483647\r\nabc\r\n}\r\n", 0, "\"}\" expected!", nullptr},
      {"OnInfo\r\n{Length : -1\r\nabc\r\n}\r\n", 0, "\"}\" expected!", nullptr},
      {"OnInfo\r\n{Length : 2\r\nabc\r\n}\r\n", 0, "\"}\" expected!", nullptr},
      {"OnInfo\r\n{Length : x\r\n", 0, "'x' is not a valid integer value", nullptr},
      {"OnInfo\r\n {\r\nbegin\r\n\r\n end.\r\n }\r\n", 1, "", "begin\r\n\r\n end."},
      {"OnInfo\r\n{\r\nbegin\r\nend.\r\n", 0, "Error reading code!", nullptr},
      {"OnInfo\r\nbegin\r\n", 0, "\"{\" expected!", nullptr},
      {"OnInfo\r\n", 0, "\"{\" expected!", nullptr},
      {"OnInfo\r\n{Length : 3\r\na\0c\r\n}\r\n"s, 0, "Error reading code!", nullptr},
  };
  for (const auto& c : cases) {
    MemoryIStream s(c.text);
    pt::HostStream in(&s);
    std::string error, text;
    // Frees the code of the row before, so it neither leaks nor passes for the result of this row.
    DestroyCode(&code);
    EXPECT_EQ(pt::ReadCode(in, 5, "OnInfo", error, 0, 0, &code, text), c.answer) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    if (c.source) {
      const char* source = nullptr;
      GetSource(code, &source);
      EXPECT_STREQ(source, c.source);
    } else {
      EXPECT_EQ(code, nullptr) << c.text;
    }
  }
}

TEST(BinaryValue, RoundTripsEachTypeThroughItsTemplate) {
  Wide text("Score!Member");
  const VARIANT values[] = {of_int(VT_I2, -2), of_int(VT_I4, -70000), of_real(1.25), text.v,
                            of_int(VT_BOOL, 1), of_int(VT_UI1, 250)};
  MemoryIStream s;
  pt::HostStream io(&s);
  for (const VARIANT& v : values) EXPECT_TRUE(pt::WriteBinary(io, v));
  // The sizes follow the order of the values: 2, 4 and 8 bytes for the numbers, a 4-byte count
  // with the 12 characters of the string, then one byte each for the boolean and the small
  // integer, 32 in all.
  EXPECT_EQ(s.bytes.size(), 2u + 4 + 8 + (4 + 12) + 1 + 1);
  // The number -2 is 0xFFFE in 16 bits and is stored low byte first.
  EXPECT_EQ(s.bytes.substr(0, 2), std::string("\xfe\xff", 2));
  s.pos = 0;
  for (const VARIANT& v : values) {
    VARIANT back{};
    back.vt = v.vt;  // the template: the type to read
    ASSERT_TRUE(pt::ReadBinary(io, back)) << v.vt;
    // The boolean takes one byte in the stream but must come back as VARIANT_TRUE, so -1 is
    // expected and not 1.
    const std::string got = v.vt == VT_BSTR   ? platform::bstr_to_ansi(back.bstrVal)
                            : v.vt == VT_I2   ? std::to_string(back.iVal)
                            : v.vt == VT_I4   ? std::to_string(back.lVal)
                            : v.vt == VT_R8   ? std::to_string(back.dblVal)
                            : v.vt == VT_BOOL ? std::to_string(back.boolVal)
                                              : std::to_string(back.bVal);
    EXPECT_EQ(got, v.vt == VT_BSTR   ? "Score!Member"
                   : v.vt == VT_I2   ? "-2"
                   : v.vt == VT_I4   ? "-70000"
                   : v.vt == VT_R8   ? std::to_string(1.25)
                   : v.vt == VT_BOOL ? "-1"
                                     : "250");
    platform::variant_clear(&back);
  }
}

TEST(BinaryValue, ShortStreamsAndWildCountsFail) {
  // One byte is too short for the 4-byte count. The other two counts, 2147483647 and 5, promise
  // more than the three bytes that follow. Lengths are given because of the null bytes, and "abc"
  // is a separate literal because its letters would otherwise be read as part of the hex escape.
  const std::string cases[] = {std::string("\x01", 1), std::string("\xff\xff\xff\x7f" "abc", 7),
                               std::string("\x05\x00\x00\x00" "abc", 7)};
  for (const std::string& bytes : cases) {
    MemoryIStream s(bytes);
    pt::HostStream in(&s);
    std::string text;
    EXPECT_FALSE(pt::ReadBinaryString(in, text));
  }
  MemoryIStream s(std::string("\x01", 1));
  pt::HostStream in(&s);
  // The template asks for a 4-byte integer and the stream holds one byte, so the read has to fail.
  VARIANT v = of_int(VT_I4, 0);
  EXPECT_FALSE(pt::ReadBinary(in, v));
}

}  // namespace
