// Chooses how the engine runs scripts for the whole test program:
// ZENPRS_ENGINE=walk runs every test on the reference walk of the code list;
// anything else (or nothing) on the decoded form, as the library runs.
// ctest runs this program both ways.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "library.h"

namespace {

class EnginePathEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* path = std::getenv("ZENPRS_ENGINE");
    zenprs::library().engine.reference_walk = path && std::strcmp(path, "walk") == 0;
  }
};

const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new EnginePathEnvironment);

}  // namespace
