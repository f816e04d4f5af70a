// The compiler's library-wide state: the name tables built once at load,
// the registered colour callback, the movies' global-variable tables, and
// the working state of the one compile that may run at a time.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "avl/avl.h"
#include "compiler/host_requests.h"
#include "compiler/scanner.h"
#include "compiler/variables.h"

namespace zenprs {

// Raised (not returned) when a code object without source is compiled.
class E_ParseTimeError : public std::runtime_error {
 public:
  E_ParseTimeError(const std::string& message, std::int32_t code)
      : std::runtime_error(message), code_(code) {}
  std::int32_t code() const { return code_; }

 private:
  std::int32_t code_;
};

extern const char* const kMissingSourceMessage;

struct CompileState {
  CompileState();
  ~CompileState() = default;
  CompileState(const CompileState&) = delete;
  CompileState& operator=(const CompileState&) = delete;

  // Name tables for the library's lifetime.
  TAVL keywords;   // keyword -> node kind (or the special codes 56..60)
  TAVL functions;  // built-in function name -> 100..238
  TAVL statements; // built-in statement name -> 999..1039
  TAVL constants;  // constant name -> owned valuetype*

  // Editor colouring; stays registered until replaced.
  ColourCallback colour = nullptr;

  // The hosts' global-variable tables, by handle.
  GlobalTableRegistry global_tables;

  // Working state of the current compile, reset at its start.
  CompileError error;
  Scanner scanner;
  VarTable locals;
};

}  // namespace zenprs
