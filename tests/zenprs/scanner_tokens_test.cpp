/*
 * Runs the scanner over short sources and compares the resulting node list, error and stop
 * position with tables of expected values. Scan does the work in its constructor: it fills the
 * keyword table, hands the text to the scanner and calls next_token until that returns false, so a
 * test only looks at the outcome. The end of the text and a real error both end that loop with
 * false; the error message, the number of nodes and the token start tell them apart. Further tests
 * cover keywords in both cases, the colour callback, very long texts and long fractions.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "compiler/scanner.h"

namespace zenprs {
namespace {

using K = NodeKind;

// Members are initialised in the order they are declared, so keywords and error must stay above
// scanner, which is constructed with them. The source member owns the characters, because reset is
// given nothing but a pointer to them.
struct Scan {
  TAVL keywords;
  CompileError error;
  Scanner scanner{keywords, error};
  // False once the constructor is done, whether the text ended or the scanner met an error, so on
  // its own it does not mean failure.
  bool last_ok = true;
  std::string source;

  explicit Scan(std::string src, ColourCallback colour = nullptr) : source(std::move(src)) {
    // The table has to be filled before the first next_token, or keywords could not be told from
    // identifiers.
    build_keyword_table(keywords);
    scanner.reset(source.c_str(), colour);
    while ((last_ok = scanner.next_token())) {
    }
  }
  // Collects the scanner's own nodes in list order. The pointers are good only as long as this
  // Scan lives.
  std::vector<const TokenTypeEdit*> nodes() const {
    std::vector<const TokenTypeEdit*> v;
    for (auto* n = scanner.head(); n; n = n->Next) v.push_back(n);
    return v;
  }
  std::vector<K> kinds() const {
    std::vector<K> v;
    for (auto* n : nodes()) v.push_back(n->Kind);
    return v;
  }
};

// The expected fields of one node. Positions are half open: in "a:=b" the assignment covers 1 to 3
// and b starts at 3.
struct Tok {
  K kind;
  std::int32_t code;
  double value;
  const char* text;
  int start, end;
};

struct TokenCase {
  const char* source;
  std::vector<Tok> tokens;
};

class ScannerTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ScannerTokens, ProduceKindCodeValueTextAndPositions) {
  const TokenCase& c = GetParam();
  Scan s(c.source);
  auto nodes = s.nodes();
  // This must be an ASSERT, since the loop indexes both lists by the same i.
  ASSERT_EQ(nodes.size(), c.tokens.size()) << c.source;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(std::string(c.source) + " token " + std::to_string(i));
    const Tok& t = c.tokens[i];
    EXPECT_EQ(nodes[i]->Kind, t.kind);
    EXPECT_EQ(nodes[i]->Code, t.code);
    EXPECT_DOUBLE_EQ(nodes[i]->Value, t.value);
    EXPECT_EQ(nodes[i]->Text, t.text);
    EXPECT_EQ(nodes[i]->StartPos, t.start);
    EXPECT_EQ(nodes[i]->EndPos, t.end);
    // The scanner leaves Jump unset in these sources.
    EXPECT_EQ(nodes[i]->Jump, nullptr);
  }
  EXPECT_TRUE(s.error.message.empty());
}

// Text and Value carry over to later tokens but Code does not: in "x<>y" the operator has code 4
// and y has 0 again. Whole numbers wrap to 32 bits, so 2147483648 turns negative and 4294967297,
// which is 2^32 + 1, gives 1. A single dot after digits belongs to the number, so "3.x" has x
// starting at 2, while "1..10" leaves both dots to DotDot. The word true is the Number -1.
INSTANTIATE_TEST_SUITE_P(
    Table, ScannerTokens,
    ::testing::Values(
        // Identifiers are lower-cased; tokens without text copy the last text.
        TokenCase{"a:=b", {{K::Ident, 0, 0, "a", 0, 1}, {K::Assign, 0, 0, "a", 1, 3}, {K::Ident, 0, 0, "b", 3, 4}}},
        TokenCase{"Count count", {{K::Ident, 0, 0, "count", 0, 5}, {K::Ident, 0, 0, "count", 6, 11}}},
        TokenCase{"x<>y", {{K::Ident, 0, 0, "x", 0, 1}, {K::RelOp, 4, 0, "x", 1, 3}, {K::Ident, 0, 0, "y", 3, 4}}},
        TokenCase{"< > = <> <= >=",
                  {{K::RelOp, 1, 0, "", 0, 1},
                   {K::RelOp, 2, 0, "", 2, 3},
                   {K::RelOp, 3, 0, "", 4, 5},
                   {K::RelOp, 4, 0, "", 6, 8},
                   {K::RelOp, 5, 0, "", 9, 11},
                   {K::RelOp, 6, 0, "", 12, 14}}},
        TokenCase{"* / mod and div",
                  {{K::MulOp, 1, 0, "", 0, 1},
                   {K::MulOp, 2, 0, "", 2, 3},
                   {K::MulOp, 3, 0, "mod", 4, 7},
                   {K::MulOp, 4, 0, "and", 8, 11},
                   {K::MulOp, 5, 0, "div", 12, 15}}},
        // Numbers carry the value; later tokens copy it.
        TokenCase{"1..10",
                  {{K::Number, 0, 1, "", 0, 1}, {K::DotDot, 0, 1, "", 1, 3}, {K::Number, 0, 10, "", 3, 5}}},
        TokenCase{"2.50", {{K::Number, 0, 2.5, "", 0, 4}}},
        TokenCase{"3.x", {{K::Number, 0, 3, "", 0, 2}, {K::Ident, 0, 3, "x", 2, 3}}},
        TokenCase{"7.", {{K::Number, 0, 7, "", 0, 2}}},
        TokenCase{"2147483648", {{K::Number, 0, -2147483648.0, "", 0, 10}}},
        TokenCase{"4294967297", {{K::Number, 0, 1, "", 0, 10}}},
        TokenCase{"true false x",
                  {{K::Number, 0, -1, "true", 0, 4}, {K::Number, 0, 0, "false", 5, 10}, {K::Ident, 0, 0, "x", 11, 12}}},
        TokenCase{"\"a b\"+1", {{K::StringLit, 0, 0, "a b", 0, 5}, {K::Plus, 0, 0, "a b", 5, 6}, {K::Number, 0, 1, "a b", 6, 7}}},
        TokenCase{"\"line\r\nbreak\"", {{K::StringLit, 0, 0, "line\r\nbreak", 0, 13}}},
        TokenCase{"\"\"", {{K::StringLit, 0, 0, "", 0, 2}}},
        TokenCase{"a.b", {{K::Ident, 0, 0, "a", 0, 1}, {K::Dot, 0, 0, "a", 1, 2}, {K::Ident, 0, 0, "b", 2, 3}}},
        TokenCase{"s!m", {{K::Ident, 0, 0, "s", 0, 1}, {K::Bang, 0, 0, "s", 1, 2}, {K::Ident, 0, 0, "m", 2, 3}}},
        TokenCase{"( ) [ ] , ; : + -",
                  {{K::LParen, 0, 0, "", 0, 1},
                   {K::RParen, 0, 0, "", 2, 3},
                   {K::LBracket, 0, 0, "", 4, 5},
                   {K::RBracket, 0, 0, "", 6, 7},
                   {K::Comma, 0, 0, "", 8, 9},
                   {K::Semicolon, 0, 0, "", 10, 11},
                   {K::Colon, 0, 0, "", 12, 13},
                   {K::Plus, 0, 0, "", 14, 15},
                   {K::Minus, 0, 0, "", 16, 17}}},
        // Comments and line breaks produce no nodes.
        TokenCase{"a ' note\r\nb", {{K::Ident, 0, 0, "a", 0, 1}, {K::Ident, 0, 0, "b", 10, 11}}},
        TokenCase{"a {- x\r\n -} b", {{K::Ident, 0, 0, "a", 0, 1}, {K::Ident, 0, 0, "b", 12, 13}}},
        TokenCase{"a\r\n\r\nb", {{K::Ident, 0, 0, "a", 0, 1}, {K::Ident, 0, 0, "b", 5, 6}}},
        TokenCase{"_x1 \x9d" "y", {{K::Ident, 0, 0, "_x1", 0, 3}, {K::Ident, 0, 0, "\x9dy", 4, 6}}},
        TokenCase{"", {}}, TokenCase{"   ", {}}, TokenCase{"' only a comment", {}}));

TEST(ScannerKeywords, EveryKeywordScansToItsKind) {
  struct Row {
    const char* word;
    K kind;
  } rows[] = {
      {"var", K::KwVar},          {"integer", K::KwInteger},   {"byte", K::KwInteger},
      {"long", K::KwInteger},     {"word", K::KwInteger},      {"longint", K::KwInteger},
      {"bool", K::KwInteger},     {"real", K::KwReal},         {"double", K::KwReal},
      {"char", K::KwChar},        {"string", K::KwString},     {"object", K::KwObject},
      {"oleobject", K::KwOleObject}, {"widestring", K::KwWideString}, {"begin", K::KwBegin},
      {"end", K::KwEnd},          {"if", K::KwIf},             {"then", K::KwThen},
      {"else", K::KwElse},        {"while", K::KwWhile},       {"do", K::KwDo},
      {"or", K::KwOr},            {"not", K::KwNot},           {"global", K::KwGlobal},
      {"cast", K::CastRef},       {"for", K::KwFor},           {"to", K::KwTo},
      {"downto", K::KwDownto},    {"procedure", K::KwProcedure}, {"callingcast", K::KwCallingCast},
      {"case", K::KwCase},        {"of", K::KwOf},             {"type", K::KwType},
      {"try", K::KwTry},          {"except", K::KwExcept},     {"div", K::MulOp},
      {"mod", K::MulOp},          {"and", K::MulOp},           {"true", K::Number},
      {"false", K::Number},
  };
  // Guards the table against a row lost or added by accident.
  EXPECT_EQ(std::size(rows), 40u);
  for (const Row& r : rows) {
    // Runs each word as written and in capitals. The conversion by offset works because the words
    // hold nothing but the letters a to z.
    for (std::string w : {std::string(r.word), [&] {
                            std::string u = r.word;
                            for (char& c : u) c = static_cast<char>(c - 'a' + 'A');
                            return u;
                          }()}) {
      Scan s(w);
      ASSERT_EQ(s.kinds().size(), 1u) << w;
      EXPECT_EQ(s.kinds()[0], r.kind) << w;
    }
  }
  // Words that are not keywords of this language.
  for (const char* w : {"function", "program", "repeat", "until", "goto", "stay", "break", "beginx"}) {
    // In "beginx" a keyword is only a prefix. The scanner must take the whole word before it looks
    // it up, or this would give KwBegin and a second token.
    Scan s(w);
    ASSERT_EQ(s.kinds().size(), 1u);
    EXPECT_EQ(s.kinds()[0], K::Ident) << w;
  }
}

struct StopCase {
  const char* source;
  std::size_t tokens_before;  // nodes made before the stop
  const char* message;        // "" when the stop sets none
  std::int32_t number;
  std::int32_t position;      // token start at the stop
};

class ScannerStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(ScannerStops, StopWithTheDocumentedMessageAndPosition) {
  const StopCase& c = GetParam();
  Scan s(c.source);
  EXPECT_FALSE(s.last_ok);
  EXPECT_EQ(s.nodes().size(), c.tokens_before) << c.source;
  EXPECT_EQ(s.error.message, c.message) << c.source;
  // Without a message the number is not compared, so the 0 in those rows is a filler.
  if (*c.message) {
    EXPECT_EQ(s.error.number, c.number) << c.source;
  }
  EXPECT_EQ(s.scanner.token_start(), c.position) << c.source;
}

// The position depends on the kind of stop. An unclosed block comment reports the end of the text,
// 17 in the third row, while an open string reports its opening quote, 2 in "a \"open". In "{-}"
// the dash of the opener does not count again for the closer. A carriage return without a linefeed
// has a message, a linefeed alone has none. The last row is simply the end of the text after two
// tokens.
INSTANTIATE_TEST_SUITE_P(
    Table, ScannerStops,
    ::testing::Values(
        StopCase{"a {x", 1, "- expected", 1008, 3},
        StopCase{"a {", 1, "- expected", 1008, 3},
        StopCase{"a {- never closed", 1, "-} expected", 1008, 17},
        StopCase{"{-}", 0, "-} expected", 1008, 3},
        StopCase{"a\rb", 1, "linefeed expected", 1028, 1},
        StopCase{"a\r", 1, "linefeed expected", 1028, 1},
        StopCase{"a \"open", 1, "\" expected", 1040, 2},
        StopCase{"\"", 0, "\" expected", 1040, 0},
        // Characters that cannot start a token stop without a message.
        StopCase{"a\tb", 1, "", 0, 1},
        StopCase{"a\nb", 1, "", 0, 1},
        StopCase{"a # b", 1, "", 0, 2},
        StopCase{"x}", 1, "", 0, 1},
        StopCase{"x|", 1, "", 0, 1},
        StopCase{"x~", 1, "", 0, 1},
        StopCase{"x\x80", 1, "", 0, 1},
        StopCase{"x\xff", 1, "", 0, 1},
        StopCase{"\x9e", 0, "", 0, 0},
        StopCase{"x\x9d", 2, "", 0, 2},  // 157 starts a word, so x and the word 157
        StopCase{"1 2", 2, "", 0, 3}));

TEST(ScannerEnd, ReadingPastTheEndKeepsFailingAndSetsIdent) {
  Scan s("a");
  // The constructor has already read up to the end, so both calls start there. The kind becomes
  // Ident although no node is added.
  EXPECT_FALSE(s.scanner.next_token());
  EXPECT_FALSE(s.scanner.next_token());
  EXPECT_EQ(s.scanner.kind(), K::Ident);
}

// The callback has no parameter for user data, so the test's vector is reached through this
// global.
std::vector<std::array<std::int32_t, 3>>* g_colours = nullptr;
void HOSTCALL record_colour(std::int32_t* start, std::int32_t* end, std::int32_t cls) {
  g_colours->push_back({*start, *end, cls});
}

TEST(ScannerColour, BlockCommentsAreReportedWithClassFive) {
  std::vector<std::array<std::int32_t, 3>> colours;
  // Must be set before Scan is built, because the whole scan happens in its constructor. It is
  // cleared right after, as the vector is local to this test.
  g_colours = &colours;
  Scan s("a {- one -} b {--} ' line\r\n", record_colour);
  g_colours = nullptr;
  ASSERT_EQ(colours.size(), 2u);
  // The range starts behind "{-" and ends behind "-}": the comment opens at 2, so its range is 4
  // to 11. The empty comment at 14 gives 16 to 18. The line comment is not reported, which is why
  // two entries are expected.
  EXPECT_EQ(colours[0], (std::array<std::int32_t, 3>{4, 11, 5}));
  EXPECT_EQ(colours[1], (std::array<std::int32_t, 3>{16, 18, 5}));
  EXPECT_EQ(s.kinds(), (std::vector<K>{K::Ident, K::Ident}));
}

TEST(ScannerLength, TokensFarIntoALongTextKeepTheirExactPositions) {
  // Positions past 16 bits, and past 65535 where a 16-bit field would wrap
  // to a plausible small number.
  for (std::size_t gap : {32765u, 32766u, 65536u, 100000u}) {
    // The second token starts at gap + 1. The first two gaps put its start or end just around
    // 32767, and a gap of 65536 gives 65537, which a 16-bit field would show as 1.
    std::string src = "a" + std::string(gap, ' ') + "bc";
    Scan s(src);
    ASSERT_EQ(s.nodes().size(), 2u) << gap;
    EXPECT_EQ(s.nodes()[1]->StartPos, static_cast<std::int32_t>(gap + 1));
    EXPECT_EQ(s.nodes()[1]->EndPos, static_cast<std::int32_t>(gap + 3));
    EXPECT_TRUE(s.error.message.empty());
  }
}

TEST(ScannerLength, ManyLineBreaksAndCommentsNeedNoStack) {
  std::string src;
  // Each round adds 10 characters and no token, so x stands at 2000000. A scanner that called
  // itself for each skipped piece would nest hundreds of thousands of calls deep. The linefeed
  // alone is enough to end a line comment here.
  for (int i = 0; i < 200000; ++i) src += "\r\n' c\n{--}";
  src += "x";
  Scan s(src);
  ASSERT_EQ(s.nodes().size(), 1u);
  EXPECT_EQ(s.nodes()[0]->StartPos, static_cast<std::int32_t>(src.size() - 1));
}

TEST(ScannerNumbers, LongFractionsNeverDivideByZero) {
  // 10^32 is a multiple of 2^32, so a power of ten kept in 32 bits would be 0 from the 32nd digit
  // on. Sixty digits go well past that.
  Scan s("0." + std::string(60, '1'));
  ASSERT_EQ(s.nodes().size(), 1u);
  EXPECT_TRUE(std::isfinite(s.nodes()[0]->Value));
}

}  // namespace
}  // namespace zenprs
