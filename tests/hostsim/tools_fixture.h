// zenc and zenrun driven in-process on files in a scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../zenkrn/base_test_util.h"
#include "zenc_cli.h"
#include "zenrun_cli.h"

namespace hostsimtest {

// Runs both command-line tools inside the test process and hands back exit status and captured
// output as a ToolRun. Tests write input with file(), then pass the returned path to zenc() or
// zenrun().
struct ToolRun {
  int status;
  std::string out, err;
};

class Tools : public ::testing::Test {
 protected:
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string p = dir_.file(name);
    basetest::write_file(p, bytes);
    return p;
  }

  static ToolRun zenc(std::vector<std::string> args) {
    std::vector<const char*> argv;
    // These pointers reach into args, which is this function's own copy and outlives the call.
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = zenc_run(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
  }

  static ToolRun zenrun(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = zenrun::run(args, out, err);
    return {status, out.str(), err.str()};
  }

 private:
  basetest::TempDir dir_;
};

}  // namespace hostsimtest
