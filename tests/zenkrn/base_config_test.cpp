// The book configuration: INI reading, the numbered lists and FindPath.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base_test_util.h"
#include "platform/ini.h"
#include "zenkrn.h"

using namespace basetest;

namespace {

// The configuration is global to the process, so it is cleared on both sides of each test; a null
// name empties the tables as well as the file name.
class BaseConfig : public ::testing::Test {
 protected:
  void SetUp() override { ReadINIFile(nullptr); }
  void TearDown() override { ReadINIFile(nullptr); }
  // Each call writes the same book.ini, so a second call within one test replaces the earlier
  // text.
  std::string ini(const std::string& text) {
    const std::string p = dir.file("book.ini");
    write_file(p, text);
    return p;
  }
  TempDir dir;
};

// Building a std::string from a null pointer is undefined, so a null result is turned into visible
// text before it is compared.
std::string or_none(const char* s) { return s ? s : "<none>"; }

}  // namespace

TEST_F(BaseConfig, IniReaderRules) {
  const std::string p = ini(
      "; a comment\r\n"
      "[Other]\r\nkey=wrong\r\n"
      "[  section One ]\r\n"
      "  Key A  =   padded value   \r\n"
      "KEYB=\"quoted\"\r\n"
      "long=" + std::string(200, 'x') + "\r\n"
      "empty=\r\n"
      "key=right\r\n");
  EXPECT_EQ(platform::read_ini_value(p.c_str(), "SECTION one", "key a", 128), "padded value");
  EXPECT_EQ(platform::read_ini_value(p.c_str(), "section one", "keyb", 128), "quoted");
  // The limit of 128 includes the terminator, so 127 of the 200 characters come back.
  EXPECT_EQ(platform::read_ini_value(p.c_str(), "section one", "long", 128), std::string(127, 'x'));
  EXPECT_EQ(platform::read_ini_value(p.c_str(), "section one", "empty", 128), "");
  // The same key stands earlier under [Other] with the value "wrong", so this passes only if the
  // search stays inside the requested section.
  EXPECT_EQ(platform::read_ini_value(p.c_str(), "section one", "key", 128), "right");
  EXPECT_EQ(platform::read_ini_value(p.c_str(), "section one", "absent", 128), "");
  EXPECT_EQ(platform::read_ini_value(p.c_str(), "no section", "key", 128), "");
  EXPECT_EQ(platform::read_ini_value(dir.file("none.ini").c_str(), "Other", "key", 128), "");
}

// Slots 0 to 21 are kept and entry 22 is dropped. A number missing from the file leaves its slot
// null, as slot 2 shows.
TEST_F(BaseConfig, BaseAndPathLists) {
  const std::string p = ini(
      "[ZENTROBasePaths]\r\n0=zero.zb\r\n1=C:\\Book\\one.zb\r\n21=last.zb\r\n22=ignored.zb\r\n"
      "[Paths]\r\n0=C:\\Media\r\n3=D:\\Sounds\\\r\n");
  EXPECT_EQ(ReadINIFile(p.c_str()), 1);
  EXPECT_EQ(or_none(GetINIFile()), p);
  EXPECT_EQ(or_none(GetBaseName(0)), "zero.zb");
  EXPECT_EQ(or_none(GetBaseName(1)), "C:\\Book\\one.zb");
  EXPECT_EQ(or_none(GetBaseName(2)), "<none>");
  EXPECT_EQ(or_none(GetBaseName(21)), "last.zb");
  EXPECT_EQ(GetBaseName(22), nullptr);
  EXPECT_EQ(GetBaseName(278), nullptr);                      // low byte 22
  EXPECT_EQ(or_none(GetBaseName(257)), "C:\\Book\\one.zb");  // low byte 1
  // The low byte of -1 is 255, well past slot 21.
  EXPECT_EQ(GetBaseName(-1), nullptr);
}

// One entry in either list is enough for a result of 1. The loop shows that a [Paths] entry does
// not turn up among the base names, and a file with neither section gives 0.
TEST_F(BaseConfig, OnlyPathsStillCounts) {
  EXPECT_EQ(ReadINIFile(ini("[Paths]\r\n5=somewhere\r\n").c_str()), 1);
  for (int i = 0; i < 22; ++i) EXPECT_EQ(GetBaseName(i), nullptr);
  EXPECT_EQ(ReadINIFile(ini("[Nothing]\r\na=b\r\n").c_str()), 0);
}

// A failed read still takes over the file name but leaves the earlier lists in place, so name and
// tables can come from different files. Passing null also returns 0, yet it clears both.
TEST_F(BaseConfig, MissingFileKeepsTablesButTakesTheName) {
  ASSERT_EQ(ReadINIFile(ini("[ZENTROBasePaths]\r\n1=kept.zb\r\n").c_str()), 1);
  const std::string missing = dir.file("missing.ini");
  EXPECT_EQ(ReadINIFile(missing.c_str()), 0);
  EXPECT_EQ(or_none(GetINIFile()), missing);
  EXPECT_EQ(or_none(GetBaseName(1)), "kept.zb");
  EXPECT_EQ(ReadINIFile(nullptr), 0);
  EXPECT_EQ(GetINIFile(), nullptr);
  EXPECT_EQ(GetBaseName(1), nullptr);
}

TEST_F(BaseConfig, FindPathAppendsTheBackslash) {
  const std::string folder = dir.file("media");
  std::filesystem::create_directories(folder);
  write_file(folder + "/song.wav", "RIFF");
  // Slot 2 names a folder that was not created and slots 0, 1 and 3 are unset, so the search has
  // to carry on past them to slot 4.
  ASSERT_EQ(ReadINIFile(ini("[Paths]\r\n2=" + dir.file("empty-folder") + "\r\n4=" + folder + "\r\n").c_str()), 1);
  char buffer[260];
  std::memset(buffer, '#', sizeof buffer);
  ASSERT_TRUE(FindPath("song.wav", buffer));
  EXPECT_EQ(std::string(buffer), folder + "\\song.wav");
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_FALSE(FindPath("other.wav", buffer));
  EXPECT_EQ(buffer[0], '#');  // untouched
  EXPECT_FALSE(FindPath(nullptr, buffer));
}

TEST_F(BaseConfig, FindPathTakesAFolderOf127CharactersAndALongName) {
  // Together more than 260 characters: still found, and written exactly.
  // (Windows' ANSI file functions stop at 259 characters, so there the
  // name stays within that.)
  std::string folder = dir.file("d");
  // The temporary path must be no longer than 127 characters here; otherwise the unsigned
  // subtraction wraps to a huge count.
  folder += std::string(127 - folder.size(), 'd');
  ASSERT_EQ(folder.size(), 127u);
  std::filesystem::create_directories(folder);
#ifdef _WIN32
  // 127 for the folder, 1 for the backslash and 131 for the name make 259.
  const std::string name(259 - 128, 'n');
#else
  const std::string name(200, 'n');
#endif
  write_file(folder + "/" + name, "x");
  ASSERT_EQ(ReadINIFile(ini("[Paths]\r\n0=" + folder + "\r\n").c_str()), 1);
  const std::string expected = folder + "\\" + name;
  // The buffer has room for the path and its terminator, then 16 guard bytes. Comparing the whole
  // string afterwards catches both a wrong path and a write beyond the terminator.
  std::string guarded(expected.size() + 1 + 16, '#');
  ASSERT_TRUE(FindPath(name.c_str(), &guarded[0]));
  EXPECT_EQ(guarded, expected + '\0' + std::string(16, '#'));
}
