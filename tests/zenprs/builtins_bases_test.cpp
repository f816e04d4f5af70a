// Archive bases and the movie's locations from compiled scripts run by the
// reference host, with zenkrn's archive bases behind them.
#include <algorithm>

#include "../zenkrn/base_test_util.h"
#include "engine_fixture.h"
#include "platform/script_files.h"
#include "zenkrn.h"

namespace zenprs::testing {
namespace {

using basetest::read_file;
using basetest::TempDir;
using basetest::write_file;

// The user pointer must be a vector of strings, as nothing checks the cast. The number that comes
// with each name is ignored.
void ZENREGCALL collect_name(void* user, const char* name, int32_t) {
  static_cast<std::vector<std::string>*>(user)->push_back(name);
}

class ScriptBases : public EngineTest {
 protected:
  // The kernel's configuration outlives a single test, so it is reset both before and after; the
  // INI test counts on an empty file name at its start.
  ScriptBases() { ReadINIFile(nullptr); }
  ~ScriptBases() override { ReadINIFile(nullptr); }

  // A base holding the given files (name, bytes), added as zbase adds them.
  std::string make_base(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string base = dir.file(name);
    // The source files vanish when this function returns, so whatever a test reads later can only
    // have come out of the base. The base itself is made by the first AddFile.
    TempDir sources;
    for (const auto& [file, bytes] : files) {
      write_file(sources.file(file), bytes);
      EXPECT_GE(AddFile(base.c_str(), sources.file(file).c_str(), nullptr), 1) << file;
    }
    return base;
  }
  std::string printed_by(const std::string& body, const std::string& vars = "") {
    // Declarations have to stand before "begin", so they are passed apart from the body.
    return output_of(vars + "begin\n" + body + "\nend.");
  }
  // Adds the quotes and escapes nothing, so backslashes in paths go through as they are and a text
  // with a quote in it would end the literal early.
  static std::string quoted(const std::string& s) { return "\"" + s + "\""; }

  TempDir dir;
};

TEST_F(ScriptBases, BaseResultCodesReachTheScriptUnchanged) {
  const std::string base = make_base("book.zb", {{"a.txt", "alpha"}});
  write_file(dir.file("b.txt"), "bravo");
  const std::string b = quoted(base);
  // The calls share one script because each relies on the one before: "b.txt" answers 20 until
  // addfile puts it in, and the second deletion answers 20 because the first succeeded. The lookup
  // of "B.TXT" shows that case does not matter.
  const std::string out = printed_by(
      "debugprint(fileexistsinbase(" + b + ", \"a.txt\")); debugprint(fileexistsinbase(" + b + ", \"b.txt\"));" +
      "debugprint(addfile(" + b + ", " + quoted(dir.file("b.txt")) + ")); debugprint(fileexistsinbase(" + b +
      ", \"B.TXT\"));" + "debugprint(extractfile(" + b + ", \"b.txt\", " + quoted(dir.file("out.txt")) + "));" +
      "debugprint(deletefile(" + b + ", \"a.txt\")); debugprint(deletefile(" + b + ", \"a.txt\"));" +
      "debugprint(fileexistsinbase(" + quoted(dir.file("none.zb")) + ", \"a.txt\"))");
  // Found, not found, added, found, extracted, deleted, already deleted, no base.
  EXPECT_EQ(out, "1|20|3|1|1|1|20|203");
  EXPECT_EQ(read_file(dir.file("out.txt")), "bravo");
}

TEST_F(ScriptBases, IndexComesOutInTheReverseOfTheKernelsOrder) {
  const std::string base = make_base("book.zb", {{"a.txt", "1"}, {"b.txt", "22"}, {"c.txt", "333"}});
  std::vector<std::string> order;
  // The expected order is taken from the kernel at run time and then turned round, so the test
  // does not depend on how the kernel sorts its index.
  EnumIndex(base.c_str(), nullptr, &collect_name, &order);
  ASSERT_EQ(order.size(), 3u);
  std::string expected;
  for (auto it = order.rbegin(); it != order.rend(); ++it) expected += *it + "\r\n";
  EXPECT_EQ(printed_by("debugprint(getbaseindex(" + quoted(base) + "))"), expected);
  // A base that does not exist gives an empty text and the run goes on.
  EXPECT_EQ(printed_by("debugprint(getbaseindex(" + quoted(dir.file("none.zb")) + "))"), "");
}

TEST_F(ScriptBases, ResourceStringsComeFromTheMoviesBase) {
  // The length 13 is given (8 letters, the null, 4 letters) so that "junk" really gets into the
  // base; the script must see the text only up to the null. "<hello>" finds "hello.txt", while
  // "[plain]" finds the item under its bare name.
  host.locations.base_file = make_base("book.zb", {{"hello.txt", std::string("Hi there\0junk", 13)}, {"plain", "P"}});
  EXPECT_EQ(printed_by("debugprint(getresourcestring(\"<hello>\")); debugprint(getresourcestring(\"[plain]\"));"
                       "debugprint(getresourcestring(\"<missing>\")); debugprint(getresourcestring(\"[]\"))"),
            "Hi there|P||");
}

// Global because the replacement reader below captures nothing.
std::int32_t item_reads = 0;

TEST_F(ScriptBases, APlainResourceNameTouchesNoBase) {
  item_reads = 0;
  // Reports success without filling in a text, so the printed output alone could not show whether
  // the base was asked. The counter can.
  lib.builtins.kernel.read_item = [](const char*, const char*, std::size_t, std::string&) {
    ++item_reads;
    return 1;
  };
  EXPECT_EQ(printed_by("debugprint(getresourcestring(\"hello\")); debugprint(getresourcestring(\"<x]\"))"), "|");
  EXPECT_EQ(item_reads, 0);
}

TEST_F(ScriptBases, AssetListsExtractOnlyPlainNamesIntoTheFolder) {
  const std::string long_line(9000, 'x');
  // Only "a.txt" and "b.txt" may come out. Between them stand a parent path, a subfolder, a drive
  // prefix, an empty line, an overlong line and a name the base lacks, and none of these may stop
  // the list. "b.txt" ends it without a line break.
  const std::string list = "a.txt\r\n..\\up.txt\r\nsub\\in.txt\r\nC:d.txt\r\n\r\n" + long_line + "\r\nmissing.txt\r\nb.txt";
  host.locations.base_file = make_base(
      "book.zb", {{"list.txt", list}, {"a.txt", "alpha"}, {"b.txt", "bravo"}, {"c.txt", "not listed"}});
  TempDir out;
  write_file(out.file("old.txt"), "old");
  printed_by("asltodir(" + quoted(out.file("assets")) + ", \"list.txt\", 0)");  // no such folder: nothing
  std::filesystem::create_directories(out.file("assets"));
  write_file(out.file("assets/old.txt"), "old");
  write_file(out.file("assets/a.txt"), "stale");
  // The last argument 1 empties the folder first: "old.txt" disappears and the stale "a.txt" is
  // replaced by the one from the base.
  printed_by("asltodir(" + quoted(out.file("assets")) + ", \"list.txt\", 1)");
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(out.file("assets"))) names.push_back(e.path().filename().string());
  // Directory listings come in no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(read_file(out.file("assets/a.txt")), "alpha");
  EXPECT_EQ(read_file(out.file("assets/b.txt")), "bravo");
  // Nothing was written beside or above the folder.
  std::vector<std::string> outside;
  for (auto& e : std::filesystem::directory_iterator(out.file(""))) outside.push_back(e.path().filename().string());
  std::sort(outside.begin(), outside.end());
  // The "old.txt" beside the folder is still there, so emptying stays within the folder named.
  EXPECT_EQ(outside, (std::vector<std::string>{"assets", "old.txt"}));
}

// With no list there is nothing to extract, but the emptying still happens. It removes files and
// leaves subfolders in place.
TEST_F(ScriptBases, AnEmptyListNameOnlyEmptiesTheFolder) {
  TempDir out;
  write_file(out.file("old.txt"), "old");
  std::filesystem::create_directories(out.file("keep"));
  printed_by("asltodir(" + quoted(out.file("")) + ", \"\", 1)");
  EXPECT_FALSE(basetest::exists(out.file("old.txt")));
  EXPECT_TRUE(basetest::exists(out.file("keep")));
}

struct LocationCase {
  const char* routine;
  const char* printed;
};

class MovieLocations : public ScriptBases, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(MovieLocations, ComeFromTheHost) {
  // Answered as texts of the library, then as addresses (a host outside it).
  for (bool as_pointers : {false, true}) {
    // The movie and the base share a folder while the player has its own, so getexedir cannot pass
    // by answering with the folder of either. Folders are expected with their closing backslash.
    host.locations = {"C:\\Books\\Dict\\dict.zb", "C:\\Player\\player.exe", "C:\\Books\\Dict\\main.zmv",
                      "Dictionary", as_pointers};
    EXPECT_EQ(printed_by(std::string("debugprint(") + GetParam().routine + "())"), GetParam().printed)
        << as_pointers;
  }
  // Without any locations, each routine prints an empty text and the script still finishes.
  host.locations = {};
  EXPECT_EQ(printed_by(std::string("debugprint(") + GetParam().routine + "())"), "");
}

const LocationCase kLocations[] = {
    {"getmoviedir", "C:\\Books\\Dict\\"}, {"getbasedir", "C:\\Books\\Dict\\"},
    {"getexedir", "C:\\Player\\"},        {"getbasename", "C:\\Books\\Dict\\dict.zb"},
    {"getfullmoviename", "Dictionary"},
};

INSTANTIATE_TEST_SUITE_P(Table, MovieLocations, ::testing::ValuesIn(kLocations));

// "main.zmv" has no backslash to cut at, so the answer is empty and not the file name.
TEST_F(ScriptBases, ANameWithoutAFolderHasAnEmptyFolder) {
  host.locations.movie_file = "main.zmv";
  EXPECT_EQ(printed_by("debugprint(getmoviedir())"), "");
}

TEST_F(ScriptBases, INIFileRoutinesReachTheKernelsConfiguration) {
  write_file(dir.file("book.ini"), "[ZENTROBasePaths]\r\n1=" + dir.file("book.zb") + "\r\n");
  // The first call prints nothing because the fixture cleared the configuration, which leaves the
  // bare bar before the path.
  EXPECT_EQ(printed_by("debugprint(getinifile()); rereadinifile(" + quoted(dir.file("book.ini")) +
                       "); debugprint(getinifile())"),
            "|" + dir.file("book.ini"));
  // Asks the kernel directly: the file the script loaded must have set the kernel's own numbered
  // base paths, not just a name kept by the engine.
  EXPECT_STREQ(GetBaseName(1), dir.file("book.zb").c_str());
}

}  // namespace
}  // namespace zenprs::testing

namespace zenprs::testing {
namespace {

TEST_F(ScriptBases, AnEmptyFolderNameMeansTheCurrentFolder) {
  host.locations.base_file = make_base("book.zb", {{"list.txt", "a.txt"}, {"a.txt", "alpha"}});
  TempDir work;
  write_file(work.file("keep.txt"), "kept");
  const std::string here = platform::current_folder();
  // An assert, because if the change failed the script would extract into whatever folder the
  // tests run in.
  ASSERT_EQ(platform::change_folder(work.file("").c_str()), 0u);
  printed_by("asltodir(\"\", \"list.txt\", 0)");
  // The current folder belongs to the whole process, so it is put back before the checks and
  // before the temporary folder is removed.
  platform::change_folder(here.c_str());
  EXPECT_EQ(read_file(work.file("a.txt")), "alpha");
  // The last argument is 0 here, so files already in the folder stay.
  EXPECT_EQ(read_file(work.file("keep.txt")), "kept");
}

}  // namespace
}  // namespace zenprs::testing
