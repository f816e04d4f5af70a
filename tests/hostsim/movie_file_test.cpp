// The movie file: its number forms, the same files accepted and refused by
// zenc and zenrun, and the writer.
#include <gtest/gtest.h>

#include "movie_file.h"
#include "tools_fixture.h"

namespace {

using hostsimtest::ToolRun;
using hostsimtest::Tools;

// Checks how movie files are read, refused and written. parse_number is tried alone; the Tools
// tests write movie files to the scratch folder and run zenc and zenrun on them, comparing exit
// status and error text. The writer tests need no files: read_movie turns text into a MovieFile
// and write_movie turns it back into text. A new entry in the big case table goes through both
// tools with no further code.
TEST(MovieFileNumbers, DecimalOrHexadecimalThirtyTwoBits) {
  // Hexadecimal covers the whole 32-bit pattern, so 0xFFFFFFFF is taken as -1, while decimal must
  // fit the signed range: 2147483648 is refused although 0x80000000 is accepted. A leading zero
  // does not mean octal, so 010 is ten.
  struct Case {
    const char* word;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"0", true, 0},           {"16", true, 16},         {"010", true, 10},
      {"-7", true, -7},         {"0x10", true, 16},       {"0XfF", true, 255},
      {"0xFFFFFFFF", true, -1}, {"0x80000000", true, INT32_MIN},
      {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0}, {"-2147483649", false, 0}, {"0x100000000", false, 0},
      {"", false, 0},           {"-", false, 0},          {"+5", false, 0},
      {"0x", false, 0},         {"-0x1", false, 0},       {"1e3", false, 0},
      {"12a", false, 0},        {"0x1g", false, 0},       {" 1", false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t v = 0;
    EXPECT_EQ(zenhost::parse_number(c.word, v), c.ok) << c.word;
    // What parse_number leaves in v after a refusal is not pinned down here.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.word;
    }
  }
}

// Every case runs through both tools: each accepts it, or each refuses it
// with the same line.
TEST_F(Tools, BothToolsAcceptAndRefuseTheSameMovieFiles) {
  const char* const member = "score S 1\nmember A 2 3 4\n";
  struct Case {
    std::string text;
    // Begins with the line number, which counts blank and comment lines too: the member after an
    // empty line and a comment is reported at 3. The path is put in front when the case runs.
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"", nullptr},
      {"# only a comment\n\n   \n", nullptr},
      {"score Main 0x10\n", nullptr},
      {"movie -1\nscore Main 0xFFFFFFFF\n", nullptr},
      {"score S 1\r\nmember A 2 3 4\r\nproperty P 5 int 7\r\n", nullptr},
      {std::string(member) + "property P 5\nproperty Q 6 11\nproperty R 7 12\n", nullptr},
      {std::string(member) + "property Caption 5 string Hello  there # a comment\n", nullptr},
      {std::string(member) + "property P 5 real 0.5\nproperty Q 6 4 -2.5e3\nproperty R 7 3 0x20\n", nullptr},
      {std::string(member) + "method M 6 -\nmethod N 7 is\nmethod O 8\nmarker Intro 12\n", nullptr},
      {"base dict.zb\nfullname Sample dictionary\nprogram player.exe\nmoviefile book.mov\n", nullptr},
      {"score Main\n", "1: expected: score NAME HANDLE"},
      {"score S 2147483648\n", "1: expected: score NAME HANDLE"},
      {"score S 0x100000000\n", "1: expected: score NAME HANDLE"},
      {"score S +5\n", "1: expected: score NAME HANDLE"},
      {"movie 1 2\n", "1: expected: movie HANDLE"},
      {"score S 1\nscore s 2\n", "2: a second score named s"},
      {"score S 1\nscore T 0x1\n", "2: a second score with handle 0x1"},
      {"\n# x\nmember A 1 2 3\n", "3: a member needs a score line before it"},
      {"score S 1\nmember A 1 2\n", "2: expected: member NAME HANDLE FRAME CHANNEL"},
      {std::string(member) + "member a 9 3 5\n", "3: a second member named a in this score"},
      {std::string(member) + "score T 2\nmember B 2 1 1\n", "4: a second member with handle 2"},
      {"score S 1\nproperty P 1\n", "2: a property needs a member line before it"},
      {std::string(member) + "property P 5\nproperty p 6\n", "4: a second property named p of this member"},
      {std::string(member) + "property P 5 bool\n", "3: property types are int, real, string or an OLE variant type (0 to 65535)"},
      {std::string(member) + "property P 5 70000\n", "3: property types are int, real, string or an OLE variant type (0 to 65535)"},
      {std::string(member) + "property P 5 int x\n", "3: an integer property's value is a number"},
      {std::string(member) + "property P 5 int 1 2\n", "3: an integer property's value is a number"},
      {std::string(member) + "property P 5 real abc\n", "3: a real property's value is a number such as 1.5"},
      {std::string(member) + "property P 5 12 x\n", "3: a value needs the type int, real or string"},
      {std::string(member) + "property P x\n", "3: expected: property NAME ID [TYPE [VALUE]]"},
      {std::string(member) + "method M 6 ixz\n", "3: parameter letters are i r c s o l w, or - for no list reported"},
      {std::string(member) + "method M 6 i s\n", "3: expected: method NAME ID [LETTERS]"},
      {std::string(member) + "method M 6\nmethod m 7\n", "4: a second method named m of this member"},
      {std::string(member) + "method M 6\nmethod N 6\n", "4: a second method with id 6 of this member"},
      {std::string(member) + "property P 5\nproperty Q 0x5\n", "4: a second property with id 0x5 of this member"},
      {"method M 6\n", "1: a method needs a member line before it"},
      {"marker M 1\n", "1: a marker needs a score line before it"},
      {"score S 1\nmarker M\n", "2: expected: marker NAME FRAME"},
      {"base\n", "1: expected: base NAME"},
      {"stage 1\n", "1: unknown item 'stage' (items: movie score member property method marker base moviefile "
                    "program fullname)"},
  };
  // This script compiles and runs without error, so a failing status can only come from the movie
  // file.
  const std::string script = file("empty.zs", "begin end.");
  int number = 0;
  for (const Case& c : cases) {
    // The number gives each case a file of its own, and the resulting path is part of the expected
    // error line.
    const std::string movie = file("movie" + std::to_string(++number) + ".txt", c.text);
    const ToolRun compiled = zenc({"--movie", movie, script});
    const ToolRun ran = zenrun({"--movie", movie, script});
    // For accepted files only the status is compared; the error output is just printed if that
    // check fails.
    if (!c.error) {
      EXPECT_EQ(compiled.status, 0) << c.text << compiled.err;
      EXPECT_EQ(ran.status, 0) << c.text << ran.err;
      continue;
    }
    // A fault inside the file is reported as path, line and text with no tool name in front, so
    // one expected string serves both tools. The eleventh case, for example, gives a path ending
    // in movie11.txt, then ":1: expected: score NAME HANDLE".
    const std::string line = movie + ":" + c.error + "\n";
    // The same refusal ends zenc with 3 but zenrun with 2.
    EXPECT_EQ(compiled.status, 3) << c.text;
    EXPECT_EQ(compiled.err, line);
    EXPECT_EQ(ran.status, 2) << c.text;
    EXPECT_EQ(ran.err, line);
  }
}

TEST_F(Tools, MissingMovieFileIsNamedInBothTools) {
  const std::string script = file("empty.zs", "begin end.");
  // file() creates x in the scratch folder; the suffix then names a neighbour that was never
  // written.
  const std::string movie = file("x", "") + "-missing.txt";
  const std::string why = movie + ": no such movie file; check the name and the folder (relative names start in "
                                  "the current folder)\n";
  // With no line to point at, the message starts with the tool's name instead, so the two outputs
  // differ in that prefix alone.
  EXPECT_EQ(zenc({"--movie", movie, script}).err, "zenc: " + why);
  EXPECT_EQ(zenrun({"--movie", movie, script}).err, "zenrun: " + why);
}

TEST(MovieFileWriter, WritesWhatReadsBackTheSame) {
  const char* const text =
      "movie 0x7\nscore Main 100\nmarker Intro 12\nmember Cast1 5001 3 4\n"
      "property Visible 11 11 1\nproperty Caption 12 string Hello  there\nproperty Ratio 13 real 0.25\n"
      "property Any 14 12\nmethod Play 21 is\nmethod Stop 22 -\nmethod Go 23\n"
      "score Other 200\nmember Pic 6001 9 8\nbase pictures.zb\nfullname My book\n";
  zenhost::MovieFile first, second;
  std::string error, written, rewritten;
  ASSERT_TRUE(zenhost::read_movie(text, first, error)) << error;
  ASSERT_TRUE(zenhost::write_movie(first, written, error)) << error;
  ASSERT_TRUE(zenhost::read_movie(written, second, error)) << error << "\n" << written;
  ASSERT_TRUE(zenhost::write_movie(second, rewritten, error)) << error;
  // The two written texts are compared with each other, not with the input, so the writer may
  // choose its own layout, such as 7 for 0x7, as long as a second pass changes nothing.
  EXPECT_EQ(written, rewritten);
  EXPECT_EQ(second.model.movie, 7);
  // Four properties are declared but Any has a type and no value, so it adds no entry. The others
  // keep file order, which makes index 1 Caption.
  ASSERT_EQ(second.values.size(), 3u);
  EXPECT_EQ(second.values[1].text, "Hello  there");
  EXPECT_EQ(second.locations.full_name, "My book");
  // Stop was declared with - in place of letters, and that must survive the trip through the
  // writer. The member is looked up by its score's handle, 100, and its name.
  EXPECT_FALSE(second.model.member(100, "Cast1")->method("Stop")->has_list);
}

TEST(MovieFileWriter, RefusesWhatCannotBeReadBack) {
  // Applies one change to a movie that can be written and tries to write it. A refusal counts only
  // if it also gives an error text, so a silent failure makes the expectation fail.
  auto refused = [](void (*change)(zenhost::MovieFile&)) {
    zenhost::MovieFile m = zenhost::default_movie();
    // Member handle 2, property id 3 and type 8 are the numbers the values pushed below repeat to
    // belong to this property.
    m.model.scores[0].members.push_back(zenhost::MemberDef{"A", 2, 1, 1, {{"P", 3, 8}}, {}});
    change(m);
    std::string text, error;
    return !zenhost::write_movie(m, text, error) && !error.empty();
  };
  // Names end at a blank and # starts a comment, so these names would read back as something else.
  EXPECT_TRUE(refused([](zenhost::MovieFile& m) { m.model.scores[0].name = "two words"; }));
  EXPECT_TRUE(refused([](zenhost::MovieFile& m) { m.model.scores[0].members[0].name = "a#b"; }));
  EXPECT_TRUE(refused([](zenhost::MovieFile& m) { m.model.scores[0].members[0].properties[0].name = ""; }));
  // A line break would end the property line early, and a leading blank could not be told from the
  // separator before the value.
  EXPECT_TRUE(refused([](zenhost::MovieFile& m) { m.values.push_back({2, 3, 8, "line\nbreak"}); }));
  EXPECT_TRUE(refused([](zenhost::MovieFile& m) { m.values.push_back({2, 3, 8, " padded"}); }));
  EXPECT_TRUE(refused([](zenhost::MovieFile& m) { m.locations.base = "a#b.zb"; }));
  // Blanks inside a value are allowed. This case also shows that the unchanged parts of the movie
  // can be written, so the refusals above come from their changes.
  EXPECT_FALSE(refused([](zenhost::MovieFile& m) { m.values.push_back({2, 3, 8, "two words"}); }));
}

}  // namespace
