/*
 * Drives the zbase command line inside the test process and compares exit status, standard output
 * and standard error with exact expectations. The helper zbase turns a list of arguments into one
 * run and returns all three results, while the fixture supplies a temporary folder and files.
 * Within a test the runs build on each other, because a base written by one command is read by the
 * next.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../zenkrn/base_test_util.h"
#include "zbase_cli.h"
#include "zenkrn.h"

using namespace basetest;

namespace {

struct ToolRun {
  int status;
  std::string out, err;
};

ToolRun zbase(std::vector<std::string> args) {
  std::vector<const char*> argv;
  // The pointers refer to the strings in args, which the by-value parameter keeps alive until the
  // run is over. No program name is put in front.
  for (auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int status = zbase_run(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

class Zbase : public ::testing::Test {
 protected:
  // Runs around every test because the commands share this process and one test passes a
  // configuration with --ini.
  void SetUp() override { ReadINIFile(nullptr); }
  void TearDown() override { ReadINIFile(nullptr); }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string p = dir.file(name);
    write_file(p, bytes);
    return p;
  }
  TempDir dir;
};

}  // namespace

TEST_F(Zbase, CommandsPrintCodesAndData) {
  const std::string base = dir.file("book.zb");
  const std::string a = file("a.txt", "alpha"), b = file("b.txt", "bravo!");
  struct Step {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const std::string out_file = dir.file("out.txt");
  // The steps share one base, so their order matters. Adding a.txt gives 1, adding it again gives
  // 2, and addmany replaces it, adds b.txt and passes over the missing file. Names match in any
  // case and are stored in capitals. After the delete, list leaves A.TXT out while index still
  // shows it with its length of 5 negated.
  const std::vector<Step> steps = {
      {{"add", base, a}, 0, "1\n"},
      {{"add", base, a}, 0, "2\n"},
      {{"addmany", base, a, b, dir.file("missing")}, 0, "3\nadded 1 replaced 1\n"},
      {{"get", base, "B.TXT"}, 0, "1 255 1162 6 0\n"},
      {{"get", base, "zzz"}, 1, "20 0 0 0 -1\n"},
      {{"delete", base, "a.txt"}, 0, "1\n"},
      {{"delete", base, "a.txt"}, 1, "20\n"},
      {{"list", base}, 0, "1\nB.TXT 6\n"},
      {{"index", base}, 0, "1\nB.TXT 6\nA.TXT -5\n"},
      {{"extract", base, "b.txt", out_file}, 0, "1\n"},
      {{"extract", base, "a.txt", out_file}, 1, "20\n"},
      {{"copy", base, dir.file("copy.zb"), "b.txt"}, 0, "1\n"},
      {{"entry", dir.file("index.zb"), "A", "3", "100", "50"}, 0, "1\n"},
      {{"list", dir.file("absent.zb")}, 1, "302\n"},
      {{"add", dir.file("x.zb"), dir.file("missing")}, 1, "10\n"},
  };
  for (const auto& s : steps) {
    const ToolRun r = zbase(s.args);
    // EXPECT lets the later steps run after a mismatch; the command name in the message tells
    // which step it was.
    EXPECT_EQ(r.out, s.out) << s.args[0];
    EXPECT_EQ(r.status, s.status) << s.args[0];
  }
  // The later extract of the deleted a.txt aimed at the same file and failed, so this also shows
  // that a failed extract leaves the earlier contents alone.
  EXPECT_EQ(read_file(out_file), "bravo!");
  EXPECT_EQ(read_file(dir.file("index.zb")).size(), 1090u);
}

TEST_F(Zbase, GenerateReportsOnStandardError) {
  const std::string one = dir.file("one.zb"), two = dir.file("two.zb");
  const std::string s = file("same.txt", "s");
  ASSERT_EQ(zbase({"add", one, s}).status, 0);
  ASSERT_EQ(zbase({"add", two, s}).status, 0);
  const std::string out = dir.file("idx.zb");
  // Both bases hold same.txt. The copy in the second is reported as redundant, yet the run still
  // succeeds, and the lookup below answers with number 1, the one given to the first base.
  const ToolRun r = zbase({"generate", out, one + "=1", two + "=2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0\n");
  EXPECT_NE(r.err.find("File : SAME.TXT in base : " + two + " is redundant!"), std::string::npos) << r.err;
  EXPECT_EQ(zbase({"get", out, "same.txt"}).out, "1 1 1093 1 0\n");

  // With the configuration, the fallback finds what the named base lacks.
  const std::string ini = file("book.ini", "[ZENTROBasePaths]\r\n2=" + two + "\r\n");
  // Added to the second base alone, so a get that names the first can succeed only through the
  // configured path. The answer then carries base number 2.
  file("other.txt", "o");
  ASSERT_EQ(zbase({"add", two, dir.file("other.txt")}).status, 0);
  EXPECT_EQ(zbase({"--ini", ini, "get", one, "other.txt"}).out, "1 2 1112 1 1\n");
}

TEST_F(Zbase, BadUsage) {
  // In order: no command, an unknown command, a missing argument, 300 where the entry step above
  // passes 3, and a generate source without an equals sign.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"bogus"}, {"add", "only-one"}, {"entry", "b", "n", "300", "1", "1"}, {"generate", "out", "noequals"}}) {
    const ToolRun r = zbase(args);
    EXPECT_EQ(r.status, 1);
    // Other failures also exit with 1, so the usage text is what tells bad usage apart.
    EXPECT_NE(r.err.find("usage: zbase"), std::string::npos);
  }
}

TEST_F(Zbase, FailuresNameTheFileAndWhatToDo) {
  const std::string base = dir.file("book.zb");
  const std::string a = file("a.txt", "alpha");
  // add creates a base that does not exist yet, which is why the missing-base cases below use list
  // and extract.
  ASSERT_EQ(zbase({"add", base, a}).status, 0);
  const std::string text = file("notes.txt", "not a base");
  const std::string missing = dir.file("absent.zb");
  const std::string folder = dir.file("");
  const std::string no_such_base =
      ": no such base; check the name and the folder, or make it with zbase add " + missing + " FILE\n";
  const std::string not_a_base =
      ": not an archive base (its first bytes are not a base's); check the name, or give a new name to make a base\n";
  // err is compared as a whole, so a change of wording in the tool must be repeated here.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"add", text, a}, "zbase: " + text + not_a_base},
      {{"list", text}, "zbase: " + text + not_a_base},
      {{"get", text, "a.txt"}, "zbase: " + text + not_a_base},
      {{"copy", text, dir.file("new.zb"), "a.txt"}, "zbase: " + text + not_a_base},
      {{"list", missing}, "zbase: " + missing + no_such_base},
      {{"extract", missing, "a.txt", dir.file("out")}, "zbase: " + missing + no_such_base},
      {{"add", folder, a}, "zbase: " + folder + ": is a folder; name the base file\n"},
      {{"add", base, dir.file("gone.txt")},
       "zbase: " + dir.file("gone.txt") + ": no such file to add; check the name and the folder\n"},
      {{"get", base, "zzz"}, "zbase: zzz: not in " + base + " (or deleted); zbase list " + base + " shows what it holds\n"},
      {{"copy", base, dir.file("new.zb"), "zzz"},
       "zbase: zzz: not in " + base + " (or deleted); zbase list " + base + " shows what it holds\n"},
      {{"--ini", dir.file("none.ini"), "list", base},
       "zbase: " + dir.file("none.ini") + ": no such configuration file; check the name and the folder\n"},
  };
  for (const Case& c : cases) {
    const ToolRun r = zbase(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
}
