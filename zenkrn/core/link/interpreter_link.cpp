/*
 * Loads an interpreter library at run time and passes script calls to three procedures bound from
 * it by name. Each passing call checks its own pointer, beeps and returns 0 if that is null, and
 * otherwise runs the procedure inside a CallScope. Linking and unlinking hand the earlier library
 * to retire(), which frees it at once or, while calls are in progress, leaves it for the outermost
 * CallScope to free.
 */
#include "link/interpreter_link.h"

#include "platform/beep.h"

namespace zenkrn::link {

class InterpreterLink::CallScope {
 public:
  explicit CallScope(InterpreterLink& link) : link_(link) { ++link_.calls_in_progress_; }
  ~CallScope() {
    // With is_interpreting called inside interpret, the count goes 2 to 1 here and nothing is
    // freed; only the drop to 0 goes on.
    if (--link_.calls_in_progress_ > 0) return;
    std::vector<platform::LibraryHandle> retired;
    // Emptied before freeing, so a call made while a library unloads cannot find the same handles
    // and free them twice.
    retired.swap(link_.retired_);
    for (platform::LibraryHandle library : retired) platform::free_library(library);
  }

 private:
  InterpreterLink& link_;
};

std::int32_t InterpreterLink::link(const char* file_name, const char* execute_name) {
  platform::LibraryHandle library = platform::load_library(file_name);
  if (!library) return kNotLoaded;
  // The earlier library is let go; the new load holds its own reference when
  // it is the same file.
  retire(library_);
  library_ = library;
  execute_ = nullptr;
  is_running_ = nullptr;
  change_owner_ = nullptr;

  // Binding stops at the first missing name but keeps what it has: without "IsInterPretting" the
  // result is 103, interpret still works and the other two calls beep.
  execute_ = reinterpret_cast<ExecuteProc>(platform::find_procedure(library, execute_name));
  if (!execute_) return kProcedureMissing;
  is_running_ = reinterpret_cast<IsRunningProc>(platform::find_procedure(library, "IsInterPretting"));
  if (!is_running_) return kProcedureMissing;
  change_owner_ = reinterpret_cast<ChangeOwnerProc>(platform::find_procedure(library, "ChangeCodeOwner"));
  if (!change_owner_) return kProcedureMissing;
  return kLinked;
}

void InterpreterLink::unlink() {
  execute_ = nullptr;
  is_running_ = nullptr;
  change_owner_ = nullptr;
  retire(library_);
  library_ = nullptr;
}

void InterpreterLink::retire(platform::LibraryHandle library) {
  if (!library) return;
  if (calls_in_progress_ == 0) {
    platform::free_library(library);
    return;
  }
  // A run through the old library is still on the stack: free it when the
  // outermost call returns.
  retired_.push_back(library);
}

void InterpreterLink::unbound_call() {
  if (beep) {
    beep();
  } else {
    platform::system_beep();
  }
}

std::int32_t InterpreterLink::interpret(std::intptr_t value) {
  ExecuteProc proc = execute_;
  if (!proc) {
    unbound_call();
    return 0;
  }
  // Must be in place before the call: if the script unlinks, the count of 1 makes retire() keep
  // the library, so proc returns into code that is still loaded.
  CallScope scope(*this);
  return proc(value);
}

std::uint8_t InterpreterLink::is_interpreting(std::intptr_t value) {
  IsRunningProc proc = is_running_;
  if (!proc) {
    unbound_call();
    return 0;
  }
  CallScope scope(*this);
  return proc(value);
}

std::uint8_t InterpreterLink::change_code_owner(std::intptr_t code, std::intptr_t owner, std::intptr_t old_owner) {
  ChangeOwnerProc proc = change_owner_;
  if (!proc) {
    unbound_call();
    return 0;
  }
  CallScope scope(*this);
  return proc(code, owner, old_owner);
}

}  // namespace zenkrn::link
