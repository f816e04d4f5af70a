// The kernel's link to an interpreter library loaded at run time: three
// procedures bound by name, through which script runs are passed on. The
// kernel never looks at the values it passes; they are the interpreter's
// own handles and flags, pointer-sized so a handle fits on every platform.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/dynamic_library.h"
#include "zenkrn.h"

namespace zenkrn::link {

constexpr std::int32_t kNotLoaded = 0;
constexpr std::int32_t kLinked = 1;
constexpr std::int32_t kProcedureMissing = 103;

using ExecuteProc = std::int32_t(ZENCALL*)(std::intptr_t value);
using IsRunningProc = std::uint8_t(ZENCALL*)(std::intptr_t value);
using ChangeOwnerProc = std::uint8_t(ZENCALL*)(std::intptr_t code, std::intptr_t owner, std::intptr_t old_owner);

class InterpreterLink {
 public:
  // Loads the library and binds the execute procedure by the given name,
  // then "IsInterPretting" and "ChangeCodeOwner". A new link starts from
  // nothing bound; a library that cannot be loaded leaves the old link as
  // it was.
  std::int32_t link(const char* file_name, const char* execute_name);
  void unlink();

  std::int32_t interpret(std::intptr_t value);
  std::uint8_t is_interpreting(std::intptr_t value);
  std::uint8_t change_code_owner(std::intptr_t code, std::intptr_t owner, std::intptr_t old_owner);

  // The alert given for a call while unbound (replaceable for tests).
  void (*beep)() = nullptr;

  bool loaded() const { return library_ != nullptr; }

 private:
  class CallScope;
  void retire(platform::LibraryHandle library);
  void unbound_call();

  platform::LibraryHandle library_ = nullptr;
  ExecuteProc execute_ = nullptr;
  IsRunningProc is_running_ = nullptr;
  ChangeOwnerProc change_owner_ = nullptr;
  // Calls passed on and not yet returned: a library is freed only when none
  // is, since a script may unlink or relink from inside its own run.
  int calls_in_progress_ = 0;
  std::vector<platform::LibraryHandle> retired_;
};

}  // namespace zenkrn::link
