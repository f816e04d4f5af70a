// The archive base layout, byte for byte, through the exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "base_test_util.h"
#include "platform/file.h"
#include "zenkrn.h"

using namespace basetest;

namespace {

// TearDown runs before the members are destroyed, so the configuration and index are dropped while
// the temporary folder still exists.
class BaseFormat : public ::testing::Test {
 protected:
  void SetUp() override { ReadINIFile(nullptr); }
  void TearDown() override {
    ReadINIFile(nullptr);
    RemoveIndex();
  }
  TempDir dir;
};

// These 21 bytes put the two marker bytes at 21 and 22 and the dates, 8-byte doubles, at 23 and
// 31.
const std::string kMagic = "ZENTROVISTA BASE 2.00";

void expect_dates_today(const std::string& b) {
  const double today = platform::today();
  EXPECT_EQ(f64_at(b, 23), today);
  EXPECT_EQ(f64_at(b, 31), today);
  EXPECT_EQ(f64_at(b, 23), std::floor(f64_at(b, 23)));  // whole days
}

}  // namespace

// The header takes 21 + 2 + 16 + 8 + 1028 = 1075 bytes. The record adds 11 (length, one name byte,
// kind, position, size) and the offset table 4, giving 1090.
TEST_F(BaseFormat, IndexBaseMadeByOneEntryIs1090Bytes) {
  const std::string base = dir.file("index.zb");
  ASSERT_EQ(AddIndexEntry(base.c_str(), "A", entry(3, 100, 50)), 1);
  const std::string b = read_file(base);
  ASSERT_EQ(b.size(), 1090u);

  std::string want = kMagic;
  want += '\x65';
  want += '\x00';
  want += b.substr(23, 16);  // the two dates, checked below
  // First the offset where the records begin, then the number of entries.
  want += le32(1075) + le32(1);
  // The table is 257 counts of 4 bytes. It is all zero because the entry that creates a base is
  // not counted in it.
  want += std::string(1028, '\0');
  // A record starts with the name length. The stored letter is the complement of its upper-case
  // code: "A" is 0x41 and becomes 0xBE, so later letters sort lower.
  want += '\x01';
  want += '\xBE';
  want += '\x03';
  want += le32(100) + le32(50);
  // The file ends with one offset per entry; this one points back to the record at 1075.
  want += le32(1075);
  EXPECT_EQ(b, want);
  expect_dates_today(b);
  EXPECT_TRUE(IsZentrovistaBase(base.c_str()));
  EXPECT_TRUE(IsZentrovistaIndex(base.c_str()));

  TBaseFileInfo info;
  ASSERT_EQ(GetFile(base.c_str(), "a", &info), 1);
  EXPECT_EQ(+info.where, 3);  // an index base answers with the entry's kind
  EXPECT_EQ(+info.position, 100);
  EXPECT_EQ(+info.size, 50);
  EXPECT_EQ(+info.slot, 0);
}

// An 18-byte file header (extension 3, flag 1, time 8, attributes 2, size 4) follows the base
// header, so the data starts at 1075 + 18 = 1093. With 11 data bytes the record lies at 1104, and
// the whole base is 1127 bytes.
TEST_F(BaseFormat, FileBaseMadeByOneAddFile) {
  const std::string src = dir.file("Hello.txt");
  write_file(src, "hello, base");
  platform::FileStamp stamp;
  ASSERT_TRUE(platform::file_stamp(src.c_str(), stamp));
  const std::string base = dir.file("files.zb");
  ASSERT_EQ(AddFile(base.c_str(), src.c_str(), nullptr), 1);

  const std::string b = read_file(base);
  const std::int32_t size = 11;
  const std::string name = stored("HELLO.TXT");
  ASSERT_EQ(b.size(), 1093u + size + 1 + name.size() + 9 + 4);
  EXPECT_EQ(b.substr(0, 21), kMagic);
  EXPECT_EQ(b[21], '\x65');
  // This byte is 1 in a base that holds files and 0 in an index base.
  EXPECT_EQ(b[22], '\x01');
  expect_dates_today(b);
  EXPECT_EQ(i32_at(b, 39), 1093 + size);
  EXPECT_EQ(i32_at(b, 43), 1);
  EXPECT_EQ(b.substr(47, 1028), std::string(1028, '\0'));
  // File header: extension after the first "." of the path as given.
  const std::string path_ext = src.substr(src.find('.') + 1, 3);
  EXPECT_EQ(b.substr(1075, 3), (path_ext + std::string(3, '\0')).substr(0, 3));
  // Zero marks the current copy; replacing the file later sets this byte to 1.
  EXPECT_EQ(b[1078], '\0');
  EXPECT_EQ(f64_at(b, 1079), stamp.last_write);
  EXPECT_EQ(static_cast<unsigned char>(b[1087]) | (static_cast<unsigned char>(b[1088]) << 8), stamp.attributes);
  EXPECT_EQ(i32_at(b, 1089), size);
  EXPECT_EQ(b.substr(1093, size), "hello, base");
  const std::size_t rec = 1093 + size;
  EXPECT_EQ(static_cast<unsigned char>(b[rec]), name.size());
  EXPECT_EQ(b.substr(rec + 1, name.size()), name);
  EXPECT_EQ(b[rec + 1 + name.size()], '\x01');
  // The record points at the data itself, past the file header.
  EXPECT_EQ(i32_at(b, rec + 2 + name.size()), 1093);
  EXPECT_EQ(i32_at(b, rec + 6 + name.size()), size);
  EXPECT_EQ(i32_at(b, b.size() - 4), static_cast<std::int32_t>(rec));

  TBaseFileInfo info;
  ASSERT_EQ(GetFile(base.c_str(), "hello.TXT", &info), 1);
  // A file base answers 255 here instead of an entry kind.
  EXPECT_EQ(+info.where, 255);
  EXPECT_EQ(+info.position, 1093);
}

TEST_F(BaseFormat, SecondEntryWithSmallerFirstByteLeavesCreatingEntryUncounted) {
  const std::string base = dir.file("t.zb");
  ASSERT_EQ(AddIndexEntry(base.c_str(), "M", entry(1, 1, 1)), 1);
  // "Z" is stored as 0xA5, below "M" (0xB2).
  ASSERT_EQ(AddIndexEntry(base.c_str(), "Z", entry(1, 2, 2)), 3);
  const std::string b = read_file(base);
  // T[k] counts the stored names whose first byte is below k, leaving out the creating entry. "M"
  // is therefore missing: T[0xB2] and T[0xB3] are both 1, and a lookup that took them as strict
  // bounds would see an empty range for it.
  for (int k = 0; k < 257; ++k) EXPECT_EQ(i32_at(b, 47 + 4 * k), k > 0xA5 ? 1 : 0) << "T[" << k << "]";
  TBaseFileInfo info;
  ASSERT_EQ(GetFile(base.c_str(), "M", &info), 1);
  EXPECT_EQ(+info.position, 1);
  // Slots follow the sorted order rather than the order of adding, so the later "Z" pushes "M"
  // from 0 to 1.
  EXPECT_EQ(+info.slot, 1);
  ASSERT_EQ(GetFile(base.c_str(), "Z", &info), 1);
  EXPECT_EQ(+info.position, 2);
  EXPECT_EQ(+info.slot, 0);
}

TEST_F(BaseFormat, ManyNamesKeepTableRuleAndOrder) {
  const std::string base = dir.file("many.zb");
  // The fixed seed gives the same names on every run.
  std::mt19937 rng(7);
  std::vector<std::string> names;
  std::set<std::string> seen;
  while (names.size() < 100) {
    std::string n;
    const int len = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < len; ++i) n.push_back("ABCMNZ019_.x"[rng() % 12]);
    std::string up = n;
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Names are compared in upper case because the base ignores case; a repeat would return 2
    // instead of the 3 expected below.
    if (seen.insert(up).second) names.push_back(n);
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    ASSERT_EQ(AddIndexEntry(base.c_str(), names[i].c_str(), entry(2, static_cast<std::int32_t>(i), 1)),
              i == 0 ? 1 : 3);
  // Each entry was added with its index as position, so a lookup that lands on the wrong record
  // shows up.
  for (std::size_t i = 0; i < names.size(); ++i) {
    TBaseFileInfo info;
    ASSERT_EQ(GetFile(base.c_str(), names[i].c_str(), &info), 1) << names[i];
    EXPECT_EQ(+info.position, static_cast<std::int32_t>(i));
  }
  // The table counts every name but the creating one; the offset table is sorted.
  const std::string b = read_file(base);
  const std::int32_t n = i32_at(b, 43);
  ASSERT_EQ(n, 100);
  for (int k = 0; k < 257; ++k) {
    int want = 0;
    // Starting at 1 skips the creating entry.
    for (std::size_t i = 1; i < names.size(); ++i)
      want += static_cast<unsigned char>(stored(names[i])[0]) < k;
    EXPECT_EQ(i32_at(b, 47 + 4 * k), want) << k;
  }
  std::vector<std::string> order;
  for (std::int32_t i = 0; i < n; ++i) {
    // The offsets fill the last 4 * n bytes. With n = 100, entry 0 is read 400 bytes before the
    // end and entry 99 at the last 4.
    const std::int32_t at = i32_at(b, b.size() - 4 * (n - i));
    order.push_back(b.substr(at + 1, static_cast<unsigned char>(b[at])));
  }
  std::vector<std::string> sorted = order;
  // The bytes must compare as unsigned: stored letters are above 0x7F and would be negative where
  // char is signed.
  std::sort(sorted.begin(), sorted.end(), [](const std::string& x, const std::string& y) {
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                        [](char a, char c) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(c); });
  });
  EXPECT_EQ(order, sorted);
  TBaseFileInfo info;
  EXPECT_EQ(GetFile(base.c_str(), "not-there", &info), 20);
}

TEST_F(BaseFormat, NamesDifferingInCaseAreOneEntry) {
  const std::string base = dir.file("case.zb");
  ASSERT_EQ(AddIndexEntry(base.c_str(), "Picture.bmp", entry(1, 5, 5)), 1);
  // The result 2 means replaced, against 1 for a new base and 3 for an added entry, so the count
  // stays at 1.
  EXPECT_EQ(AddIndexEntry(base.c_str(), "PICTURE.BMP", entry(1, 6, 6)), 2);
  TBaseFileInfo info;
  ASSERT_EQ(GetFile(base.c_str(), "picture.bmp", &info), 1);
  EXPECT_EQ(+info.position, 6);
  EXPECT_EQ(i32_at(read_file(base), 43), 1);
}

// The record keeps the name length in one byte, which makes 255 the limit. A longer name is
// refused with 201 when added and is simply not found (20) when looked up, not cut to fit.
TEST_F(BaseFormat, NameLengthLimit) {
  const std::string base = dir.file("long.zb");
  const std::string longest(255, 'q'), too_long(256, 'q');
  ASSERT_EQ(AddIndexEntry(base.c_str(), longest.c_str(), entry(1, 1, 1)), 1);
  EXPECT_EQ(AddIndexEntry(base.c_str(), too_long.c_str(), entry(1, 1, 1)), 201);
  TBaseFileInfo info;
  EXPECT_EQ(GetFile(base.c_str(), longest.c_str(), &info), 1);
  EXPECT_EQ(GetFile(base.c_str(), too_long.c_str(), &info), 20);
}

// Replacing appends a new copy and only flags the old one, so the base grows. Each copy takes 18
// header bytes plus its data: 1075 + 18 + 3 = 1096, 1096 + 18 + 4 = 1118, and the records start at
// 1118 + 18 + 5 = 1141.
TEST_F(BaseFormat, ReplacingTwiceKeepsThreeCopiesTwoSuperseded) {
  const std::string src = dir.file("item.dat");
  const std::string base = dir.file("r.zb");
  write_file(src, "one");
  ASSERT_EQ(AddFile(base.c_str(), src.c_str(), nullptr), 1);
  write_file(src, "two!");
  ASSERT_EQ(AddFile(base.c_str(), src.c_str(), nullptr), 2);
  write_file(src, "three");
  ASSERT_EQ(AddFile(base.c_str(), src.c_str(), nullptr), 2);

  const std::string b = read_file(base);
  EXPECT_EQ(i32_at(b, 43), 1);
  // Copies at 1075 (3 bytes), 1096 (4 bytes), 1118 (5 bytes).
  EXPECT_EQ(b.substr(1093, 3), "one");
  EXPECT_EQ(b[1075 + 3], '\x01');
  EXPECT_EQ(b.substr(1096 + 18, 4), "two!");
  EXPECT_EQ(b[1096 + 3], '\x01');
  EXPECT_EQ(b.substr(1118 + 18, 5), "three");
  EXPECT_EQ(b[1118 + 3], '\x00');
  EXPECT_EQ(i32_at(b, 39), 1118 + 18 + 5);
  TBaseFileInfo info;
  ASSERT_EQ(GetFile(base.c_str(), "ITEM.DAT", &info), 1);
  EXPECT_EQ(+info.position, 1136);
  EXPECT_EQ(+info.size, 5);
  // Three records: two replaced ones stay in the record area unreferenced.
  const std::size_t record = 1 + 8 + 9;
  // Each record is 18 bytes: length, 8 name bytes and 9 for kind, position and size. The offset
  // table still has a single entry, so the size is 1141 + 54 + 4 = 1199.
  EXPECT_EQ(b.size(), 1141u + 3 * record + 4);
}
