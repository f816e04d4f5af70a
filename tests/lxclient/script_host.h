// The least a host does so that casts can run scripts through zenprs'
// exports: one interpret object for its movie and one global-variable
// table, handed out through the interpreter's info callback. One at a time.
#pragma once
#include <cstdint>

#include "platform/variant.h"
#include "zenprs.h"

namespace cast_test {

class ScriptHost {
 public:
  explicit ScriptHost(std::int32_t movie);
  ~ScriptHost();
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

 private:
  static void ZENCALL info(std::int32_t movie, std::int32_t score, std::int32_t code, std::int32_t* record);
  static ScriptHost* active_;
  std::int32_t movie_;
  TInterpretObject* object_ = nullptr;
  std::int32_t table_ = 0;
};

}  // namespace cast_test
