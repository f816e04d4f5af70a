// zenrun driven in-process: exit statuses, messages, parameters, the movie
// file and the globals script.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zenkrn.h"
#include "zenrun_cli.h"

namespace {

// Each run starts with empty streams, so a test sees only the output of its latest run. The
// destructor deletes the files made by file(), also when an assertion has ended the test early.
class Zenrun : public ::testing::Test {
 protected:
  // Binary mode writes the line feeds unchanged on every platform, which the line break note
  // depends on. The unnamed stream is closed at the end of its statement, so the text is on disk
  // before run() opens the path. Names are fixed, so two tests using the same one at the same time
  // would overwrite each other's file.
  std::string file(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + "zenrun_" + name;
    std::ofstream(path, std::ios::binary) << text;
    made_.push_back(path);
    return path;
  }
  ~Zenrun() override {
    for (const std::string& p : made_) std::remove(p.c_str());
  }
  int run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return zenrun::run(args, out, err);
  }
  std::ostringstream out, err;

 private:
  std::vector<std::string> made_;
};

// The script holds two bare line feeds, one after the declaration and one at the end, hence "2
// line breaks" in the note. The note goes to err and leaves the status at 0.
TEST_F(Zenrun, PrintsDebugLinesAndSucceeds) {
  std::string s = file("ok.zs", "var i : integer;\nbegin for i := 1 to 3 do debugprint(i * 10) end.\n");
  EXPECT_EQ(run({s}), 0);
  EXPECT_EQ(out.str(), "10\n20\n30\n");
  EXPECT_EQ(err.str(), s + ": note: 2 line breaks without CR read as CR LF; positions count CR LF (--strict "
                           "reads the file as a host would)\n");
}

// Values bind in the order given: 41 to a, 1.25 to r and the text with a blank to s, so the lines
// are 41 + 1, 1.25 * 2 and the joined string.
TEST_F(Zenrun, PushedValuesAreTheParametersFirstToLast) {
  std::string s = file("params.zs",
                       "procedure(a : integer; r : real; s : string);\n"
                       "begin debugprint(a + 1); debugprint(r * 2); debugprint(s + \"!\") end.\n");
  EXPECT_EQ(run({"--push", "41", "--push", "1.25", "--push", "hello world", s}), 0) << err.str();
  EXPECT_EQ(out.str(), "42\n2.5\nhello world!\n");
}

// The reported position lies past the 1, not at x, which stands at offset 6. The text has no line
// feed, so no note comes before the message and err can be compared whole.
TEST_F(Zenrun, CompileErrorExitsTwo) {
  std::string s = file("bad.zs", "begin x := 1 end.");
  EXPECT_EQ(run({s}), 2);
  EXPECT_EQ(err.str(), s + ":13: Identifier \"x\" not declared [1021]\n");
  EXPECT_EQ(out.str(), "");
}

// Counted from 0, offset 39 is the semicolon right after raise(...). The 7 is the second argument
// of raise. Output printed before the failure is kept, and "b" is never reached.
TEST_F(Zenrun, FailedRunExitsOneWithCodeAndPosition) {
  std::string s = file("fail.zs", "begin debugprint(\"a\"); raise(\"gone\", 7); debugprint(\"b\") end.");
  EXPECT_EQ(run({s}), 1);
  EXPECT_EQ(out.str(), "a\n");
  EXPECT_EQ(err.str(), "run error 7 at 39: gone\n");
}

// The script compiles, so the missing value shows up only when it runs: status 1, not 2. The line
// feed in the text also puts a note on err, so the test searches instead of comparing the whole
// text.
TEST_F(Zenrun, MissingParameterIsARunError) {
  std::string s = file("param.zs", "procedure(a : integer);\nbegin end.");
  EXPECT_EQ(run({s}), 1);
  EXPECT_NE(err.str().find("run error 1011 at "), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("Invalid or missing parameter"), std::string::npos);
}

// Title needs no qualifier because Main is the first score, while Logo is reached through Other!.
// The globals script runs first and sets count to 5, which gives "Bye 5". The marker start leads
// to frame 4, and Left keeps its initial 12.
TEST_F(Zenrun, MovieAndGlobals) {
  std::string movie = file("movie.txt",
                           "movie 3\nscore Main 10\nmember Title 50 1 2\n"
                           "property Caption 1 string Welcome\nmethod Blink 2 i\nmarker start 4\n"
                           "score Other 11\nmember Logo 60 2 2\nproperty Left 3 int 12\n");
  std::string globals = file("globals.zs", "var global count : integer;\nbegin count := 5 end.");
  std::string s = file("movie.zs",
                       "begin debugprint(Title.Caption); Title.Caption := \"Bye\"; Title.Blink(2);\n"
                       "debugprint(Title.Caption + \" \" + str(count)); goto(\"start\");\n"
                       "debugprint(thisframe()); debugprint(Other!Logo.Left) end.");
  EXPECT_EQ(run({"--movie", movie, "--globals", globals, s}), 0) << err.str();
  EXPECT_EQ(out.str(), "Welcome\nBye 5\n4\n12\n");
}

// rfind with start 0 can match only at the beginning, so this checks that the message starts with
// the path of the globals file and not with that of the script.
TEST_F(Zenrun, GlobalsScriptErrorsNameTheirFile) {
  std::string globals = file("g.zs", "var global : integer;\nbegin end.");
  std::string s = file("s.zs", "begin end.");
  EXPECT_EQ(run({"--globals", globals, s}), 2);
  EXPECT_EQ(err.str().rfind(globals + ":", 0), 0u) << err.str();
}

TEST_F(Zenrun, UsageAndFileErrors) {
  EXPECT_EQ(run({}), 2);
  EXPECT_NE(err.str().find("usage: zenrun"), std::string::npos);
  EXPECT_EQ(run({"--bogus", "x.zs"}), 2);
  EXPECT_NE(err.str().find("zenrun: unknown option --bogus\n"), std::string::npos) << err.str();
  EXPECT_EQ(run({"a.zs", "b.zs"}), 2);
  EXPECT_NE(err.str().find("zenrun: one script at a time\n"), std::string::npos) << err.str();
  EXPECT_EQ(run({"x.zs", "--push"}), 2);
  EXPECT_NE(err.str().find("zenrun: missing value after --push\n"), std::string::npos) << err.str();
  EXPECT_EQ(run({"/nonexistent/script.zs"}), 2);
  EXPECT_EQ(err.str(), "zenrun: /nonexistent/script.zs: no such script; check the name and the folder (relative "
                       "names start in the current folder)\n");
  std::string movie = file("badmovie.txt", "score Main\n");
  std::string s = file("x.zs", "begin end.");
  EXPECT_EQ(run({"--movie", movie, s}), 2);
  EXPECT_EQ(err.str(), movie + ":1: expected: score NAME HANDLE\n");
}

}  // namespace

// The sample dictionary book of examples/dictionary, with its base made
// from its entry files as `zbase add` makes it.
TEST_F(Zenrun, SampleDictionaryReadsAnEntryFromItsBase) {
  const std::string book = std::string(ZEN_EXAMPLES_DIR) + "/dictionary/";
  auto text_of = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // The movie file is copied to the temporary folder because its base is looked for beside it;
  // this way the base is built there and not among the examples.
  const std::string movie = file("dict_movie.txt", text_of(book + "movie.txt"));
  const std::string script = file("dict_lookup.zs", text_of(book + "lookup.zs"));
  // The base's name is written out again below, so the test stops here if the sample ever names
  // another one.
  ASSERT_NE(text_of(movie).find("base dict.zb"), std::string::npos);
  // The movie file names its base beside it.
  const std::string base = movie.substr(0, movie.find_last_of("\\/") + 1) + "dict.zb";
  // A base left by a run that stopped at an assertion would otherwise be added to instead of made
  // anew.
  std::remove(base.c_str());
  for (const char* entry : {"apple.txt", "book.txt", "cat.txt"})
    ASSERT_EQ(AddFile(base.c_str(), (book + "entries/" + entry).c_str(), nullptr) >= 1, true) << entry;
  EXPECT_EQ(run({"--movie", movie, "--push", "apple", script}), 0) << err.str();
  EXPECT_EQ(out.str(),
            "book: Sample dictionary\nheadwords: apple book cat \n"
            "apple: the round fruit of a tree of the rose family.\n");
  // A word without an entry is an answer of the script, not a failure, so the status stays 0.
  EXPECT_EQ(run({"--movie", movie, "--push", "pear", script}), 0) << err.str();
  EXPECT_NE(out.str().find("no entry for pear"), std::string::npos);
  // The base was not made through file(), so the destructor does not know of it.
  std::remove(base.c_str());
}
