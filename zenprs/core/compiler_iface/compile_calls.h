// The compiler as its exports present it: MakeTokensToCode and Parse with
// their switches, error text and result conventions, on top of the compile
// itself (compiler/compiler.h). The exports and the command-line compiler
// both go through here.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "code/code.h"
#include "compiler/compiler.h"

namespace zenprs {

struct Library;

// What the compiler interface keeps between calls.
struct CompileCallState {
  // The parameters of the latest compile.
  CompileParams last;
  // The error text handed out by the latest compile; it stays valid until
  // the next compile replaces it.
  std::unique_ptr<char[]> error_text;
  // Set while a compile runs: the scanner and tables are library-wide, so a
  // compile started from a host callback of another one is refused.
  bool busy = false;
};

// Messages of the refusals the interface adds to the compile's own.
extern const char* const kCompileBusyMessage;
extern const char* const kCodeRunningMessage;

struct CompileCall {
  std::int32_t movie = 0;
  std::int32_t score = 0;
  CompileCallback host = nullptr;
  bool globals_allowed = false;
};

// MakeTokensToCode: compiles the object in place. Returns -1 on success,
// otherwise the error position, and points *error_text (when given) at the
// message, or null when there is none. With compile-on-demand and viewer
// mode both on, a full compile is left to the first run (-1 at once,
// *error_text untouched). A missing source (a loaded object, or one whose
// source was released) is reported as an error at position 0 with its
// message. `outcome` (optional) receives the compile's details.
std::int32_t make_tokens_to_code(Library& lib, CodeObject* code, const char** error_text,
                                 const CompileCall& call, bool header_only,
                                 CompileOutcome* outcome = nullptr);

// Parse: makes a new code object for text (null: an object without text)
// with the given owner, stores it in *handle at once (what the handle held
// is not destroyed) and compiles it. With keep and success the list stays
// attached uncleaned; otherwise it is offered to the colour callback and
// freed. Without a handle the object is destroyed at the end.
std::int32_t parse(Library& lib, std::int32_t owner, const char* text, const char** error_text,
                   CodeObject** handle, bool keep, const CompileCall& call,
                   CompileOutcome* outcome = nullptr);

}  // namespace zenprs
