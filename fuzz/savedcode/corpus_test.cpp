// Runs the fuzz entry point over saved code of compiled scripts, damaged
// copies of it (cuts, flipped bytes, lying counts, kinds, jumps and
// lengths) and the seed files in corpus/.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "code/code.h"
#include "compiler/compiler.h"
#include "compile_host.h"
#include "savedcode/saved_code.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace sc = zenprs::savedcode;

// The entry point aborts the process when one of its checks fails, so no result is tested here.
// The size goes along with the pointer, which keeps zero bytes in the string part of the input.
void run(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Compiles three scripts and returns the saved image of each. Cast1 is added before the host is
// made because the host takes its own copy of the model; a later change to m would not reach the
// compile.
std::vector<std::string> seeds() {
  zenprs::CompileState st;
  zenhost::MovieModel m;
  auto& main = m.add_score("Main", 100);
  zenhost::MemberDef cast1{"Cast1", 5001, 3, 4, {{"Visible", 11, 3}}, {{"Play", 21, true, "is"}}};
  main.members.push_back(cast1);
  zenhost::CompileHost host(st, m);
  const char* scripts[] = {
      "begin end.",
      "var i : integer; var s : string;\r\nbegin if i = 1 then s := \"one\" else s := \"two\";\r\n"
      "while i < 3 do i := i + 1; case i of 1, 2: s := \"a\"; 3..4: ; else s := \"b\"; end;\r\n"
      "try i := 1 except i := 2; end.",
      "var o : object;\r\nbegin Cast1.Visible := 1; Cast1.Play(1, \"x\"); o := Cast1; end.",
  };
  std::vector<std::string> out;
  for (const char* s : scripts) {
    zenprs::CodeObject* code = zenprs::create_code(0, s);
    zenprs::CompileOutcome r = zenprs::compile_code(st, *code, host.params(100));
    EXPECT_TRUE(r.ok) << r.message;
    std::string image;
    EXPECT_EQ(sc::save_code_image(code, image), sc::kOk);
    out.push_back(image);
    zenprs::destroy_code(code);
  }
  return out;
}

// Lowest byte first: 1000 becomes E8 03 00 00. The caller must leave four bytes from `at` on,
// since no bound is checked.
void put_i32(std::string& s, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}

TEST(SavedCodeCorpus, CompiledListsAndDamagedCopies) {
  const auto all = seeds();
  ASSERT_EQ(all.size(), 3u);
  // The fixed seed makes the generator give the same damage on every run, so a failure can be
  // repeated.
  std::mt19937 rng(20240612);
  for (const std::string& seed : all) {
    run(seed);
    for (std::size_t cut = 0; cut < seed.size(); cut += 7) run(seed.substr(0, cut));
    for (std::int32_t v : {-1, 0, 1, 2, 1000, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000), 1 << 20, (1 << 20) + 1})
      for (std::size_t field : {7u, 11u, 15u}) {
        std::string s = seed;
        put_i32(s, field, v);
        run(s);
      }
    // Every record's kind, jump and length byte set to telling values.
    const std::size_t records = (seed.size() - sc::kHeaderSize) / sc::kRecordSize;
    // Forty records at three offsets with eight values each limit this part to 960 runs for one
    // seed.
    for (std::size_t r = 0; r < records && r < 40; ++r) {
      const std::size_t at = sc::kHeaderSize + r * sc::kRecordSize;  // exact for lists without texts
      for (std::size_t off : {0u, 14u, 15u})
        for (int b : {0, 1, 13, 67, 68, 0x7F, 0x80, 0xFF}) {
          std::string s = seed;
          if (at + off < s.size()) s[at + off] = static_cast<char>(b);
          run(s);
        }
    }
    for (int i = 0; i < 400; ++i) {
      std::string s = seed;
      const int flips = 1 + static_cast<int>(rng() % 6);
      // The index runs from kHeaderSize - 12 to kHeaderSize - 20 + s.size(), so it stays inside
      // the copy only while kHeaderSize is between 12 and 19.
      for (int k = 0; k < flips; ++k) s[sc::kHeaderSize - 12 + rng() % (s.size() - 7)] = static_cast<char>(rng());
      run(s);
    }
  }
}

TEST(SavedCodeCorpus, SeedFiles) {
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(SAVEDCODE_CORPUS_DIR)) {
    std::ifstream f(e.path(), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    run(s.str());
    ++files;
  }
  // Without this, an empty corpus directory would pass with nothing run.
  EXPECT_GT(files, 0);
}

}  // namespace
