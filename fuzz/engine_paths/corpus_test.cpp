// The differential check with any native compiler: a fixed series of
// pseudo-random inputs, each a generated script run on both engine paths.
// ENGINE_PATHS_SECONDS=N keeps drawing fresh inputs for N seconds instead
// (a long run without libFuzzer), ENGINE_PATHS_SEED picks the series.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine_paths.h"

namespace {

TEST(EnginePaths, GeneratedScriptsRunAlikeOnBothPaths) {
  const char* seconds = std::getenv("ENGINE_PATHS_SECONDS");
  const char* seed = std::getenv("ENGINE_PATHS_SEED");
  std::uint32_t state = seed ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)) : 12345;
  const double budget = seconds ? std::atof(seconds) : 0;
  const auto start = std::chrono::steady_clock::now();
  const int kInputs = 1500;
  int compiled = 0, inputs = 0;
  for (;; ++inputs) {
    if (budget > 0) {
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > budget) break;
    } else if (inputs == kInputs) {
      break;
    }
    std::vector<std::uint8_t> bytes(8 + inputs % 200);
    for (std::uint8_t& b : bytes) {
      state = state * 1664525u + 1013904223u;
      b = static_cast<std::uint8_t>(state >> 24);
    }
    enginepaths::Comparison c = enginepaths::compare_paths(bytes.data(), bytes.size());
    if (c.compiled) ++compiled;
    ASSERT_TRUE(c.same) << "input " << inputs << "\n" << c.script << "\n--- walk:\n" << c.walk
                        << "--- decoded:\n" << c.decoded;
  }
  // The generator is only useful while most of what it writes compiles.
  EXPECT_GT(compiled, inputs / 2);
  if (budget > 0) std::printf("%d inputs, %d compiled, no difference\n", inputs, compiled);
}

// Inputs that once found a fault (corpus/), each with its fault in the name.
TEST(EnginePaths, SavedInputsRunAlikeOnBothPaths) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ENGINE_PATHS_CORPUS_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    enginepaths::Comparison c = enginepaths::compare_paths(bytes.data(), bytes.size());
    EXPECT_TRUE(c.same) << entry.path() << "\n" << c.script;
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
