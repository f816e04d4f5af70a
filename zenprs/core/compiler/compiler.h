// The compiler's internal C++ interface; the exported functions wrap it.
#pragma once
#include <cstdint>
#include <string>

#include "code/code.h"
#include "compiler/compile_state.h"
#include "host.h"

namespace zenprs {

struct CompileParams {
  std::int32_t movie = 0;
  std::int32_t score = 0;
  CompileCallback host = nullptr;  // name requests; may be null
  InfoCallback info = nullptr;     // the interpreter's info callback: asked for 10100
  bool globals_allowed = false;    // may declare globals (empties the table first)
  bool header_only = false;        // read only the procedure header
};

struct CompileOutcome {
  bool ok = false;
  std::int32_t position = -1;  // -1 on success, else where the error was found
  std::string message;         // empty when the failure set none
  std::int32_t number = 0;
  std::int32_t local_slots = 0;
  std::int32_t global_slots = 0;
};

enum : std::int32_t { kErrNoGlobalTable = 1042 };

// The compile itself: asks the host for the global-variable table (10100),
// resets the working state, empties the global table when globals are
// allowed, and parses the object's source (the header only, or the whole
// module). The list built is handed to *list (also on failure, so that an
// editor can colour it); the caller owns it. The code object's HeaderFlag
// and ParamLetters are set by a successful header. A failed compile that
// read no token at all and set no message counts as a success.
// Throws E_ParseTimeError when the object has no source text.
CompileOutcome compile_source(CompileState& st, CodeObject& code, const CompileParams& p,
                              TokenTypeEdit** list);

// Compiles the object in place: frees its list, compiles, and on success
// either attaches the cleaned list (LocalSlots, GlobalSlots, Compiled = 255)
// or, for a header-only compile, drops it (Compiled = 0). On failure the
// list is freed and Compiled = 0.
CompileOutcome compile_code(CompileState& st, CodeObject& code, const CompileParams& p);

// Walks a list calling the colour callback with each node's span and class.
void colour_list(const TokenTypeEdit* first, ColourCallback colour);
std::int32_t colour_class_of(NodeKind kind);

}  // namespace zenprs
