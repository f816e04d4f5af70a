// The least a host does so that casts can run scripts through zenprs'
// exports: one interpret object for its movie and one global-variable
// table, handed out through the interpreter's info callback, and the name
// of the movie's archive base (getbasename and the base routines). One at
// a time.
#pragma once
#include <cstdint>
#include <string>

#include "platform/variant.h"
#include "zenprs.h"

namespace cast_test {

class ScriptHost {
 public:
  explicit ScriptHost(std::int32_t movie, std::string base_file = "");
  ~ScriptHost();
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

 private:
  static void ZENCALL info(std::int32_t movie, std::int32_t score, std::int32_t code, std::int32_t* record);
  static ScriptHost* active_;
  std::int32_t movie_;
  std::string base_file_;
  TInterpretObject* object_ = nullptr;
  std::int32_t table_ = 0;
};

}  // namespace cast_test
