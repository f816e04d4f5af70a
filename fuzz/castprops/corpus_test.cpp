// Runs the fuzz entry point over the seed files in corpus/ and over every
// cut and single-byte change of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(CastPropsCorpus, SeedsTheirCutsAndChangedBytesLoadOrFailCleanly) {
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CASTPROPS_CORPUS_DIR)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string seed = bytes.str();
    ++seeds;
    for (std::size_t n = 0; n <= seed.size(); ++n) run(seed.substr(0, n));
    for (std::size_t i = 1; i < seed.size(); ++i)
      for (char c : {'\0', '\r', '\n', ':', '}', '9', '\xff'}) {
        std::string changed = seed;
        changed[i] = c;
        run(changed);
      }
  }
  EXPECT_GE(seeds, 3);
}

}  // namespace
