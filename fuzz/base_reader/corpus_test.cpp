// Runs the fuzz entry point over a corpus of damaged bases made here: sound
// bases of both kinds, then flipped bytes, cuts and lying header fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/operations.h"
#include "platform/file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace b = zenkrn::base;

// The buffer is sized from the file first; an empty file skips the read and gives an empty string.
std::string read_all(const std::string& path) {
  platform::File f = platform::File::open_read(path.c_str());
  std::string s(static_cast<std::size_t>(f.size()), '\0');
  if (!s.empty()) f.read_at(0, &s[0], s.size());
  return s;
}

// Returns two sound bases, in this order: one built from index entries alone, with one entry
// deleted again, and one built by adding a file.
std::vector<std::string> seeds() {
  const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zb-seed-" +
                          std::to_string(platform::process_id());
  std::vector<std::string> out;
  b::BaseState st;
  const std::string index = dir + "-index.zb";
  for (const char* n : {"M", "A", "Z", "HELLO.TXT", "b", "zz"}) {
    TBaseFileInfo e{};
    e.where = 2;
    e.position = 1093;
    e.size = 5;
    b::add_index_entry(st, index.c_str(), n, e);
  }
  b::delete_file(st, index.c_str(), "b");
  out.push_back(read_all(index));
  const std::string files = dir + "-files.zb";
  const std::string src = dir + "-hello.txt";
  {
    // The inner block ends the life of f before add_file opens the same path.
    platform::File f = platform::File::create(src.c_str());
    f.write_at(0, "hello", 5);
  }
  b::add_file(st, files.c_str(), src.c_str(), nullptr);
  // The same call again, so the seed also covers adding a file the base has already been given.
  b::add_file(st, files.c_str(), src.c_str(), nullptr);
  out.push_back(read_all(files));
  for (const auto& p : {index, files, src}) platform::remove_file(p.c_str());
  return out;
}

void run(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(BaseReaderCorpus, SeedsAndDamagedCopies) {
  const auto base_seeds = seeds();
  ASSERT_EQ(base_seeds.size(), 2u);
  // The furthest field patched below starts at 47 + 4 * 256 = 1071 and takes 4 bytes, so a seed
  // needs 1075 bytes for the write to stay inside it.
  ASSERT_GT(base_seeds[0].size(), 1075u);
  // A fixed seed gives the same damage in every run, so a failure can be repeated.
  std::mt19937 rng(20240611);
  int runs = 0;
  for (const std::string& seed : base_seeds) {
    run(seed);
    run(std::string());
    run(seed.substr(0, 21));
    for (std::size_t cut = 0; cut < seed.size(); cut += 97) run(seed.substr(0, cut));
    // Lying header fields: count, index offset, table entries.
    for (std::int32_t v : {-1, 0, 1, 2, 3, 1000, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000)}) {
      // The two table entries are numbers 190 and 256, at offsets 807 and 1071.
      for (std::size_t field : {39u, 43u, 47u + 4 * 0xBEu, 47u + 4 * 256u}) {
        std::string s = seed;
        b::put_i32(reinterpret_cast<std::uint8_t*>(&s[field]), v);
        run(s);
      }
      std::string s = seed;
      b::put_i32(reinterpret_cast<std::uint8_t*>(&s[s.size() - 4]), v);
      run(s);
    }
    for (int i = 0; i < 300; ++i) {
      std::string s = seed;
      // One to six writes; two may hit the same place or store the byte already there, so fewer
      // bytes may differ.
      const int flips = 1 + static_cast<int>(rng() % 6);
      for (int k = 0; k < flips; ++k) s[rng() % s.size()] = static_cast<char>(rng());
      run(s);
      ++runs;
    }
  }
  // Counts the random damage only: 2 seeds times 300.
  EXPECT_EQ(runs, 600);
}

// The committed seeds: the sound ones are bases whose every entry is found
// (deleted ones answer 20), the damaged ones are refused; all go through
// the entry point.
TEST(BaseReaderCorpus, CommittedSeeds) {
  int sound = 0, damaged = 0;
  for (const auto& e : std::filesystem::directory_iterator(BASE_READER_CORPUS_DIR)) {
    const std::string path = e.path().string();
    const std::string name = e.path().filename().string();
    SCOPED_TRACE(name);
    run(read_all(path));
    b::BaseState st;
    // Starts below zero, so the later check on count passes only if enum_index stored a value.
    std::int32_t count = -1;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    if (name.rfind("damaged-", 0) == 0) {
      ++damaged;
      EXPECT_EQ(b::enum_index(st, path.c_str(), &count, nullptr, nullptr), 302);
      continue;
    }
    ++sound;
    std::vector<std::pair<std::string, std::int32_t>> listed;
    ASSERT_EQ(b::enum_index(
                  st, path.c_str(), &count,
                  [](void* user, const char* n, std::int32_t size) {
                    // The lambda captures nothing so that it converts to a plain function pointer;
                    // the list comes in through user, and the cast must name the exact type of
                    // listed.
                    static_cast<std::vector<std::pair<std::string, std::int32_t>>*>(user)->emplace_back(n, size);
                  },
                  &listed),
              1);
    EXPECT_GT(count, 0);
    for (const auto& l : listed) {
      TBaseFileInfo info;
      EXPECT_EQ(b::get_file(st, path.c_str(), l.first.c_str(), info), 1) << l.first;
    }
  }
  // Exact totals: adding or removing a corpus file means changing these numbers.
  EXPECT_EQ(sound, 4);
  EXPECT_EQ(damaged, 8);
}
