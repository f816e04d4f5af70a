// The files a script has open. Scripts hold the system's file handles as
// Integer values; a value the library did not hand out (never opened,
// already closed, or some other handle of the process) is refused, so a
// script cannot close or read a handle that is not its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "platform/file.h"

namespace zenprs::builtins {

class ScriptFiles {
 public:
  ScriptFiles() = default;
  ScriptFiles(const ScriptFiles&) = delete;
  ScriptFiles& operator=(const ScriptFiles&) = delete;

  void add(platform::NativeHandle h) { open_.insert(h); }
  // The handle behind a script's number, or kNoHandle when it is not one
  // of the script's open files.
  platform::NativeHandle find(double number) const;
  // Closes one of the script's files; false for any other number.
  bool close(double number);

 private:
  std::set<platform::NativeHandle> open_;
};

// Longest text `readfile` reads into a String and `lineinput` reads as one
// line; longer ones end the run with code 0 (kReadTooLong).
constexpr std::size_t kMaxScriptRead = 16u << 20;
extern const char* const kReadTooLong;

}  // namespace zenprs::builtins
