// Writers that fail part-way leave the base exactly as it was, and readers
// answer result codes for bases that lie about themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/generation.h"
#include "base/operations.h"
#include "base_test_util.h"

using namespace basetest;
namespace b = zenkrn::base;

namespace {

// Checks that a failing write leaves no trace and that damaged bases are answered with codes. The
// tests call the operations in zenkrn::base directly with a BaseState of their own, which lets
// them set a limit on written bytes and start from an empty cache. sample_base builds its file
// through the exports, so a limit set in state does not touch it. The second half damages a
// hand-written index base and feeds it to readers and writers, each time with a fresh BaseState.
class BaseSafety : public ::testing::Test {
 protected:
  std::string source(const std::string& name, const std::string& bytes) { return make_source(dir, name, bytes); }
  std::string sample_base() { return basetest::sample_base(dir); }
  // Nothing but the base and the sources in the folder: no temporary left.
  void expect_no_leftovers() {
    // A leftover temporary would be recognised by ".~zb" in its name.
    for (const auto& n : dir.names()) EXPECT_EQ(n.find(".~zb"), std::string::npos) << n;
  }
  TempDir dir;
  b::BaseState state;
};

}  // namespace

TEST_F(BaseSafety, CreatingABaseThatFailsLeavesNoFile) {
  const std::string base = dir.file("new.zb");
  // Header and table take 1075 bytes before the first record, so 1000 runs out while the empty
  // base is still being written. The limit is not renewed for the second call, which has no more
  // to spend.
  state.faults.write_bytes_left = 1000;
  EXPECT_EQ(b::add_file(state, base.c_str(), source("s.txt", "s").c_str(), nullptr), 13);
  EXPECT_FALSE(exists(base));
  EXPECT_EQ(b::add_index_entry(state, base.c_str(), "n", entry(1, 1, 1)), 13);
  EXPECT_FALSE(exists(base));
  expect_no_leftovers();
}

TEST_F(BaseSafety, ExtractThatFailsKeepsTheOldDestination) {
  const std::string base = sample_base();
  const std::string dest = source("dest.txt", "precious");
  // two.txt has 3000 bytes, so writing stops after the first 100, when a direct overwrite would
  // already have destroyed the old text.
  state.faults.write_bytes_left = 100;
  EXPECT_EQ(b::extract_file(state, base.c_str(), "two.txt", dest.c_str()), 12);
  EXPECT_EQ(read_file(dest), "precious");
  expect_no_leftovers();
  const std::string fresh = dir.file("fresh.txt");
  state.faults.write_bytes_left = 100;
  EXPECT_EQ(b::extract_file(state, base.c_str(), "two.txt", fresh.c_str()), 12);
  EXPECT_FALSE(exists(fresh));
  // The base itself cut short: the item's bytes cannot be read.
  state.faults = b::FaultPlan{};
  std::string cut = read_file(base);
  TBaseFileInfo info;
  // This has to come before the cut: it gives the item's position and loads the index while the
  // file is whole. The cut leaves 10 of the 3000 bytes and removes the offset table at the end.
  ASSERT_EQ(b::get_file(state, base.c_str(), "two.txt", info), 1);
  std::filesystem::resize_file(base, static_cast<std::uintmax_t>(info.position + 10));
  EXPECT_EQ(b::extract_file(state, base.c_str(), "two.txt", dest.c_str()), 10);
  EXPECT_EQ(read_file(dest), "precious");
  expect_no_leftovers();
}

TEST_F(BaseSafety, GenerationThatFailsWritesNothing) {
  const std::string base = sample_base();
  const std::string out = dir.file("gen.zb");
  SourceList list({{base, 4}});
  b::GenerationContext* c = nullptr;
  ASSERT_EQ(b::setup_generation(state, c, nullptr, nullptr, 10, list.data(), 1, out.c_str()), 3);
  // Set after the setup, so only do_generation meets the limit; 500 bytes do not even cover the
  // header and table.
  state.faults.write_bytes_left = 500;
  EXPECT_EQ(b::do_generation(state, c), 1);
  EXPECT_FALSE(exists(out));
  expect_no_leftovers();
}

// ---- malformed bases ----

namespace {

// A valid index base of three entries, written by hand:
// records at 1075, offsets at the end.
std::string three_entry_base() {
  std::string s = "ZENTROVISTA BASE 2.00";
  s += '\x65';
  // Appended as a char: the literal "\x00" would count as an empty string and add nothing, moving
  // every later field by one byte.
  s += '\x00';
  s += std::string(16, '\0');
  s += le32(1075) + le32(3);
  std::string table(1028, '\0');
  // Creating entry "B"; then "A" (0xBE) and "C" (0xBC): T[k] counts A and C.
  for (int k = 0; k < 257; ++k) put_i32(table, 4 * k, (k > 0xBC) + (k > 0xBE));
  s += table;
  // A one-letter record takes 1 + 1 + 1 + 4 + 4 = 11 bytes, so the records start at 1075, 1086 and
  // 1097. The offset table starts at 1108 and the file ends at 1120.
  auto rec = [](const std::string& plain, std::int32_t pos) {
    return std::string(1, static_cast<char>(plain.size())) + stored(plain) + '\x02' + le32(pos) + le32(7);
  };
  const std::size_t rb = s.size();
  s += rec("B", 10);
  const std::size_t ra = s.size();
  s += rec("A", 20);
  const std::size_t rc = s.size();
  s += rec("C", 30);
  // Sorted stored names: C (0xBC), B (0xBD), A (0xBE).
  s += le32(static_cast<std::int32_t>(rc)) + le32(static_cast<std::int32_t>(rb)) + le32(static_cast<std::int32_t>(ra));
  return s;
}

struct Malformed {
  const char* what;
  std::function<void(std::string&)> damage;
};

}  // namespace

TEST_F(BaseSafety, HandMadeBaseIsReadable) {
  const std::string base = dir.file("hand.zb");
  write_file(base, three_entry_base());
  for (const char* n : {"A", "B", "C"}) {
    TBaseFileInfo info;
    ASSERT_EQ(b::get_file(state, base.c_str(), n, info), 1) << n;
    EXPECT_EQ(+info.where, 2);
  }
}

TEST_F(BaseSafety, MalformedBasesGetResultCodes) {
  const std::string good = three_entry_base();
  const std::size_t n = good.size();
  // Each case breaks one thing. Byte 39 holds the index offset, 43 the count and 47 the table; n -
  // 12, n - 8 and n - 4 are the sorted offsets of C, B and A.
  const std::vector<Malformed> cases = {
      {"magic only", [](std::string& s) { s.resize(21); }},
      {"cut in the header", [](std::string& s) { s.resize(40); }},
      {"cut in the table", [](std::string& s) { s.resize(600); }},
      {"cut in the records", [](std::string& s) { s.resize(1080); }},
      {"cut in the offset table", [&](std::string& s) { s.resize(n - 2); }},
      {"count past the file", [](std::string& s) { put_i32(s, 43, 100000); }},
      {"huge count", [](std::string& s) { put_i32(s, 43, 0x7FFFFFFF); }},
      {"negative count", [](std::string& s) { put_i32(s, 43, -1); }},
      {"index offset before the data", [](std::string& s) { put_i32(s, 39, 12); }},
      {"index offset past the end", [](std::string& s) { put_i32(s, 39, 0x7FFFFFF0); }},
      {"negative index offset", [](std::string& s) { put_i32(s, 39, -5); }},
      {"offset past the end", [&](std::string& s) { put_i32(s, n - 4, 0x40000000); }},
      {"negative offset", [&](std::string& s) { put_i32(s, n - 8, -1075); }},
      {"offset into the offset table", [&](std::string& s) { put_i32(s, n - 8, static_cast<std::int32_t>(n - 12)); }},
      {"offset into the table", [&](std::string& s) { put_i32(s, n - 8, 100); }},
      {"name length 0", [](std::string& s) { s[1075] = '\0'; }},
      {"name past the record area", [](std::string& s) { s[1075] = '\xFF'; }},
      {"table entry too large", [](std::string& s) { put_i32(s, 47 + 4 * 0xBE, 3); }},
      {"table entry negative", [](std::string& s) { put_i32(s, 47 + 4 * 0xBF, -7); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    c.damage(bytes);
    const std::string base = dir.file("bad.zb");
    write_file(base, bytes);
    // The same path is rewritten for each case, so a state kept from the previous one could answer
    // from its cache and hide the new damage.
    b::BaseState fresh;
    TBaseFileInfo info;
    // "D" and "0" were never stored and would give 20 in a sound base. 203 for them too means the
    // base is rejected as a whole, whichever entry is damaged.
    for (const char* name : {"A", "B", "C", "D", "0"}) EXPECT_EQ(b::get_file(fresh, base.c_str(), name, info), 203);
    std::int32_t count = -1;
    EXPECT_EQ(b::enum_index(fresh, base.c_str(), &count, nullptr, nullptr), 302);
    IStream* const* listing = nullptr;
    EXPECT_EQ(b::get_index(fresh, base.c_str(), &listing), 302);
    EXPECT_EQ(b::delete_file(fresh, base.c_str(), "A"), 203);
    EXPECT_EQ(b::add_index_entry(fresh, base.c_str(), "E", entry(1, 1, 1)), 203);
    std::int32_t r, a;
    const std::string x = source("x.txt", "x");
    const char* paths[] = {x.c_str()};
    EXPECT_EQ(b::add_multiple_files(fresh, base.c_str(), paths, 0, r, a, nullptr, nullptr), 203);
    EXPECT_EQ(read_file(base), bytes);  // nobody wrote to it
  }
}

TEST_F(BaseSafety, RandomDamageNeverCrashes) {
  const std::string good = three_entry_base();
  // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
  std::mt19937 rng(1234);
  const std::string base = dir.file("rnd.zb");
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < flips; ++i) {
      std::size_t at = rng() % bytes.size();
      // Gives bytes 21 to 50: the fields after the magic, the index offset, the count and the
      // first table entry. Purely random positions would fall mostly into the 1028-byte table.
      if (rng() % 3 == 0) at = 21 + rng() % 30;            // header
      else if (rng() % 2 == 0) at = bytes.size() - 1 - rng() % 60;  // records and offsets
      bytes[at] = static_cast<char>(rng());
    }
    // About one round in five is also cut, possibly to an empty file. This comes after the flips
    // because they take a remainder by the size, which must not be 0.
    if (rng() % 5 == 0) bytes.resize(rng() % bytes.size());
    write_file(base, bytes);
    b::BaseState fresh;
    TBaseFileInfo info;
    for (const char* name : {"A", "B", "C", "Q"}) {
      const std::int32_t code = b::get_file(fresh, base.c_str(), name, info);
      // Damage to a stored name can leave a well-formed base in which the name is simply missing,
      // so 1 and 20 are as acceptable as 203.
      EXPECT_TRUE(code == 1 || code == 20 || code == 203) << code;
    }
    EXPECT_NE(b::enum_index(fresh, base.c_str(), nullptr, nullptr, nullptr), 0);
  }
}
