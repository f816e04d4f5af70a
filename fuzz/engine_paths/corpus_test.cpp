// The differential check with any native compiler: a fixed series of
// pseudo-random inputs, each a generated script run on both engine paths.
#include <gtest/gtest.h>

#include <vector>

#include "engine_paths.h"

namespace {

TEST(EnginePaths, GeneratedScriptsRunAlikeOnBothPaths) {
  std::uint32_t state = 12345;
  int compiled = 0;
  const int kInputs = 1500;
  for (int i = 0; i < kInputs; ++i) {
    std::vector<std::uint8_t> bytes(8 + i % 120);
    for (std::uint8_t& b : bytes) {
      state = state * 1664525u + 1013904223u;
      b = static_cast<std::uint8_t>(state >> 24);
    }
    enginepaths::Comparison c = enginepaths::compare_paths(bytes.data(), bytes.size());
    if (c.compiled) ++compiled;
    ASSERT_TRUE(c.same) << "input " << i << "\n" << c.script << "\n--- walk:\n" << c.walk
                        << "--- decoded:\n" << c.decoded;
  }
  // The generator is only useful while most of what it writes compiles.
  EXPECT_GT(compiled, kInputs / 2);
}

}  // namespace
