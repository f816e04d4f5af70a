// Files, folders, drives and INI files from compiled scripts run by the
// reference host.
#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "../zenkrn/base_test_util.h"
#include "engine_fixture.h"
#include "platform/script_files.h"

namespace zenprs::testing {
namespace {

using basetest::read_file;
using basetest::TempDir;
using basetest::write_file;
using namespace std::string_view_literals;

// `P` in a script stands for the quoted path of a file of the scratch folder.
class ScriptFiles : public EngineTest {
 protected:
  // Rewrites the source until no "P(" is left, searching from the start again after each
  // replacement. P(x.txt) becomes the full path of x.txt in the scratch folder, with double quotes
  // around it. The match is plain text and case-sensitive, so a "P(" inside a script string is
  // rewritten too. A name can't contain ")" because the first one after "P(" ends it.
  std::string with_paths(std::string src) {
    for (std::size_t at; (at = src.find("P(")) != std::string::npos;) {
      // For P(x.txt) with "P(" at 10, close is 17, so the name is the 17 - 10 - 2 = 5 characters
      // from 12, and the 8 characters from 10 are replaced.
      std::size_t close = src.find(')', at);
      std::string name = src.substr(at + 2, close - at - 2);
      src.replace(at, close - at + 1, "\"" + dir.file(name) + "\"");
    }
    return src;
  }
  // Joins declarations and statements into a program, runs it and returns what it printed; the
  // expected strings show "|" between printed values. Placeholders are expanded in the body but
  // not in the declarations.
  std::string printed_by(const std::string& body, const std::string& vars = "") {
    return output_of(vars + "begin\n" + with_paths(body) + "\nend.");
  }
  // Counterpart of printed_by for scripts expected to stop with an error: it returns the whole
  // outcome, so a test can check result, code and message. The compiled code stays owned by the
  // local until the run has returned.
  Outcome failure_of(const std::string& body) {
    EngineCode code = compile("begin\n" + with_paths(body) + "\nend.", true);
    return run(code.get());
  }
  // GoogleTest builds a new fixture object for every test and every table row, so rows don't share
  // this member and can all reuse the name x.txt.
  TempDir dir;
};

// The contents are string views so that they can hold zero bytes, and so that a missing file can
// be told from an empty one.
struct FileCase {
  const char* what;
  std::string_view before;  // contents of x.txt before the run; {}: no such file
  const char* vars;
  const char* body;
  const char* printed;
  std::string_view after;  // contents of x.txt after the run; {}: not checked
};

class FileScripts : public ScriptFiles, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileScripts, RunAsTheScriptSays) {
  const FileCase& c = GetParam();
  // The pointer is tested, not the length: {} has a null pointer and creates no file, while "" has
  // a non-null pointer and would create an empty one. The check on the contents after the run
  // makes the same distinction.
  if (c.before.data()) write_file(dir.file("x.txt"), std::string(c.before));
  EXPECT_EQ(printed_by(c.body, c.vars), c.printed) << c.what;
  if (c.after.data()) {
    EXPECT_EQ(read_file(dir.file("x.txt")), c.after) << c.what;
  }
}

// Return values differ by routine: wincopyfile gives 0 for success, while writefile and closefile
// give 1. A String argument's current length sets how many bytes readfile asks for. The binary row
// fixes the file layout: 258 is 02 01 00 00, 2.5 is an eight-byte little-endian double ending in
// 04 40, and -1 is four FF bytes that read back as 4294967295. Text with zero bytes needs the sv
// suffix, or it would be cut at the first zero.
const FileCase kFileCases[] = {
    {"createfile truncates an existing file", "old contents", "var h : integer;\n",
     "h := createfile(P(x.txt)); debugprint(writefile(h, \"ab\")); debugprint(closefile(h));"
     "debugprint(filesize(P(x.txt)))",
     "1|1|2", "ab"},
    {"openfile of a missing file is -1", {}, "", "debugprint(openfile(P(missing.txt)))", "-1", {}},
    {"createfile on an impossible path is 0", {}, "", "debugprint(createfile(P(no/such/folder/x.txt)))",
     "0", {}},
    {"a String of five spaces reads five bytes", "abcdefgh", "var h : integer;\nvar s : string;\n",
     "s := \"     \"; h := openfile(P(x.txt)); debugprint(readfile(h, s)); debugprint(s);"
     "debugprint(eof(h)); closefile(h)",
     "1|abcde|0", {}},
    {"a String read stops at a zero byte", "ab\0cd"sv, "var h : integer;\nvar s : string;\n",
     "s := \"    \"; h := openfile(P(x.txt)); readfile(h, s); debugprint(s); closefile(h)", "ab", {}},
    {"lineinput without a final line break", "one\r\ntwo", "var h : integer;\nvar s : string;\nvar i : integer;\n",
     "h := openfile(P(x.txt)); for i := 1 to 3 do begin debugprint(lineinput(h, s)); debugprint(s) end;"
     "closefile(h)",
     "1|one|1|two|0|", {}},
    {"numbers written and read back", {}, "var h : integer;\nvar n : integer;\nvar r : real;\n",
     "h := createfile(P(x.txt)); writefile(h, 258); writefile(h, 2.5); writefile(h, -1); closefile(h);"
     "h := openfile(P(x.txt)); readfile(h, n); debugprint(n); readfile(h, r); debugprint(r);"
     "readfile(h, n); debugprint(n); debugprint(eof(h)); debugprint(readfile(h, n)); closefile(h)",
     "258|2.5|4294967295|1|1", "\x02\x01\0\0\0\0\0\0\0\0\x04\x40\xff\xff\xff\xff"sv},
    {"handles the script does not hold are refused", "abc", "var h : integer;\nvar s : string;\n",
     "debugprint(closefile(12345)); s := \"x\"; debugprint(readfile(4, s)); debugprint(writefile(3, \"x\"));"
     "debugprint(eof(99)); h := openfile(P(x.txt)); debugprint(closefile(h)); debugprint(closefile(h));"
     "debugprint(readfile(h, s)); debugprint(lineinput(h, s))",
     "0|0|0|1|1|0|0|0", {}},
    {"fileexists and filesize", "12345", "",
     "debugprint(fileexists(P(x.txt))); debugprint(fileexists(P(y.txt))); debugprint(filesize(P(x.txt)));"
     "debugprint(filesize(P(y.txt)))",
     "1|0|5|0", {}},
    {"wincopyfile copies, and refuses to overwrite when asked", "payload", "",
     "debugprint(wincopyfile(P(x.txt), P(y.txt), 1)); debugprint(filesize(P(y.txt)));"
     "if wincopyfile(P(x.txt), P(y.txt), 1) <> 0 then debugprint(\"refused\");"
     "if wincopyfile(P(missing), P(z.txt), 0) <> 0 then debugprint(\"failed\")",
     "0|7|refused|failed", {}},
};

// Rows get numbers as test names, which is why the assertions also print the row's description.
// Inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, FileScripts, ::testing::ValuesIn(kFileCases));

// The refusal depends on the length asked for, not on the file: x.txt has three bytes, but the
// String passed to readfile is 20000000 characters long.
TEST_F(ScriptFiles, LongReadsEndTheRunWithAClearError) {
  write_file(dir.file("x.txt"), "abc");
  EngineCode code = compile("var h : integer;\nvar s : string;\nbegin\n" +
                                with_paths("s := fillchar(20000000, \" \"); h := openfile(P(x.txt)); readfile(h, s)") +
                                "\nend.",
                            true);
  Outcome o = run(code.get());
  EXPECT_EQ(o.result, 100);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.message, "Text too long to read");
}

TEST_F(ScriptFiles, FoldersAreMadeChangedAndListed) {
  // The script changes the current folder of the whole test process, so the old one is kept and
  // put back below.
  const std::string here = platform::current_folder();
  write_file(dir.file("a.txt"), "1");
  write_file(dir.file("b.txt"), "2");
  write_file(dir.file("c.dat"), "3");
  std::string out = printed_by(
      "mkdir(P(sub)); createdir(P(sub2)); chdir(P(sub)); debugprint(getdir()); chdir(\"..\");"
      "debugprint(findfiles(P(*.txt))); debugprint(findfiles(P(*.none)))");
  // Restored before the checks, because a failing ASSERT returns at once and would leave later
  // tests in the scratch folder.
  platform::change_folder(here.c_str());
  std::istringstream lines(out);
  std::string now_in, txt, none;
  std::getline(lines, now_in, '|');
  std::getline(lines, txt, '|');
  std::getline(lines, none, '|');
  EXPECT_TRUE(basetest::exists(dir.file("sub")) && basetest::exists(dir.file("sub2")));
  // Checked first with ASSERT, since back() on an empty string is undefined.
  ASSERT_FALSE(now_in.empty());
  EXPECT_EQ(now_in.back(), '\\');
  EXPECT_NE(now_in.find("sub"), std::string::npos);
  // The order of the listing is left open, so both orders pass. The names are joined by CR LF with
  // none after the last, and c.dat must not appear.
  EXPECT_TRUE(txt == "a.txt\r\nb.txt" || txt == "b.txt\r\na.txt") << txt;
  EXPECT_EQ(none, "");
  std::string all = printed_by("debugprint(findfiles(P(*.*)))");
  // The listing and the name are both wrapped in line breaks so that whole entries are compared; a
  // bare "." would otherwise be found inside "a.txt". The entry "sub" shows that *.* also matches
  // names without a dot.
  for (const char* name : {".", "..", "a.txt", "c.dat", "sub"})
    EXPECT_NE(("\r\n" + all + "\r\n").find(std::string("\r\n") + name + "\r\n"), std::string::npos) << name;
}

TEST_F(ScriptFiles, FolderFailuresEndTheRunWithTheInputOutputError) {
  const std::string here = platform::current_folder();
  // The two creation calls name a parent folder that doesn't exist, so the missing parents must be
  // reported, not created.
  for (const char* body : {"chdir(P(missing))", "mkdir(P(no/such/sub))", "createdir(P(no/such/sub))"}) {
    Outcome o = failure_of(body);
    EXPECT_EQ(o.result, 100) << body;
    EXPECT_EQ(o.code, 0) << body;
    // rfind with position 0 tests for a prefix. What follows "I/O error " is left open, so the
    // test doesn't depend on a particular error number.
    EXPECT_EQ(o.message.rfind("I/O error ", 0), 0u) << body << ": " << o.message;
  }
  // A chdir that fails must leave the process where it was.
  EXPECT_EQ(platform::current_folder(), here);
}

TEST_F(ScriptFiles, DrivesAndVolumes) {
  std::string out = printed_by(
      "debugprint(getdrives()); debugprint(getvolumeserialnumber(\"C\"));"
      "debugprint(getvolumeserialnumber(\"\")); debugprint(getdrivetype(\"\")); debugprint(getsystempath(99));"
      "debugprint(getsystempath(9))");
  std::vector<std::string> p;
  std::istringstream in(out);
  for (std::string x; std::getline(in, x, '|');) p.push_back(x);
  // getline yields no field after a final "|", so an empty last result would leave five entries
  // instead of six. Padding keeps p[5] valid; it also stops a short output from causing reads past
  // the end.
  p.resize(6);
  EXPECT_TRUE(std::regex_match(p[0], std::regex("[A-Z]*"))) << p[0];
  EXPECT_TRUE(std::regex_match(p[1], std::regex("[0-9A-F]{4}-[0-9A-F]{4}"))) << p[1];
  EXPECT_EQ(p[2], "0000-0000");
  EXPECT_EQ(p[3], "0");
  EXPECT_EQ(p[4], "");
  EXPECT_EQ(p[5], "");
#ifdef _WIN32
  // The Windows checks need a machine that has a C drive whose type is reported as 3.
  EXPECT_NE(p[0].find('C'), std::string::npos);
  EXPECT_EQ(printed_by("debugprint(getdrivetype(\"C\"))"), "3");
  std::string programs = printed_by("debugprint(getsystempath(10))");
  ASSERT_FALSE(programs.empty());
  EXPECT_EQ(programs.back(), '\\');
#else
  // No drive letters here: no drives, no serials, no root folder.
  EXPECT_EQ(p[0], "");
  EXPECT_EQ(p[1], "0000-0000");
  EXPECT_EQ(printed_by("debugprint(getdrivetype(\"C\"))"), "1");
#endif
}

// The table checks INI files through the script routines alone, so the layout of the written file
// isn't pinned down.
struct IniCase {
  const char* what;
  const char* before;  // the INI file before; null: none
  const char* body;
  const char* printed;
};

class IniScripts : public ScriptFiles, public ::testing::WithParamInterface<IniCase> {};

TEST_P(IniScripts, RoundTrip) {
  const IniCase& c = GetParam();
  // A null pointer leaves book.ini missing, so writeinifile has to create it.
  if (c.before) write_file(dir.file("book.ini"), c.before);
  EXPECT_EQ(printed_by(c.body), c.printed) << c.what;
}

// The first row writes "Main" and "Word" but reads "main" and "WORD", so lookups ignore case. The
// replacement row has the same key in two sections and expects the other section's value to
// survive. In the row of empty names, four empty results print as three separators. The last row
// writes 600 characters and gets 511 back.
const IniCase kIniCases[] = {
    {"a new file, section and key", nullptr,
     "debugprint(writeinifile(P(book.ini), \"Main\", \"Word\", \"apple\"));"
     "debugprint(readinifile(P(book.ini), \"main\", \"WORD\"))",
     "1|apple"},
    {"a key replaced, its neighbours kept", "[Main]\r\nA=1\r\nWord=old\r\nB=2\r\n[Other]\r\nWord=x\r\n",
     "writeinifile(P(book.ini), \"Main\", \"Word\", \"new\"); debugprint(readinifile(P(book.ini), \"Main\", \"Word\"));"
     "debugprint(readinifile(P(book.ini), \"Main\", \"A\")); debugprint(readinifile(P(book.ini), \"Main\", \"B\"));"
     "debugprint(readinifile(P(book.ini), \"Other\", \"Word\"))",
     "new|1|2|x"},
    {"a key added to an existing section", "[Main]\r\nA=1\r\n\r\n[Other]\r\nC=3\r\n",
     "writeinifile(P(book.ini), \"Main\", \"B\", \"2\"); debugprint(readinifile(P(book.ini), \"Main\", \"B\"));"
     "debugprint(readinifile(P(book.ini), \"Other\", \"C\"))",
     "2|3"},
    {"empty section or key names read nothing", "[Main]\r\nA=1\r\n",
     "debugprint(readinifile(P(book.ini), \"\", \"A\")); debugprint(readinifile(P(book.ini), \"Main\", \"\"));"
     "debugprint(readinifile(P(book.ini), \"Main\", \"missing\")); debugprint(readinifile(P(none.ini), \"Main\", \"A\"))",
     "|||"},
    {"values are cut to 511 characters", nullptr,
     "writeinifile(P(book.ini), \"Main\", \"Long\", fillchar(600, \"x\"));"
     "debugprint(strlen(readinifile(P(book.ini), \"Main\", \"Long\")))",
     "511"},
};

INSTANTIATE_TEST_SUITE_P(Table, IniScripts, ::testing::ValuesIn(kIniCases));

}  // namespace
}  // namespace zenprs::testing
