// Counts one level of nesting (statements, operands) for as long as it
// lives; past the limit the run ends instead of the stack.
#pragma once
#include "engine/interpreter.h"

namespace zenprs::engine {

class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) {
    if (depth_ >= kMaxRunNesting) interp::raise_other_error("Code nested too deeply");
    ++depth_;
  }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

}  // namespace zenprs::engine
