/*
 * Wraps the compile in the rules its callers rely on: one compile at a time, exceptions turned
 * into error results, and an error text owned by the library. Both entry points refuse nested
 * calls first, then record the score and parameters, and compile under a BusyGuard. They leave
 * through finish, which replaces the stored error text, fills the optional outcome and forms the
 * return value; only the early success in make_tokens_to_code bypasses it.
 */
#include "compiler_iface/compile_calls.h"

#include <cstring>
#include <exception>

#include "library.h"

namespace zenprs {

const char* const kCompileBusyMessage = "A compile is already running; compiles can not be nested.";
const char* const kCodeRunningMessage = "The code-block is running and can not be parsed now.";

namespace {

// Clears the flag on every way out of the scope, including an exception that the handlers here do
// not catch; a flag left set would refuse all later compiles.
class BusyGuard {
 public:
  explicit BusyGuard(CompileCallState& s) : s_(s) { s_.busy = true; }
  ~BusyGuard() { s_.busy = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  CompileCallState& s_;
};

CompileParams params_for(Library& lib, const CompileCall& call, bool header_only) {
  CompileParams p;
  p.movie = call.movie;
  p.score = call.score;
  p.host = call.host;
  p.info = lib.interp.info_callback;
  p.globals_allowed = call.globals_allowed;
  p.header_only = header_only;
  return p;
}

// Replaces the library's error text and hands it out.
void hand_out_error(CompileCallState& s, const std::string& message, const char** error_text) {
  // Frees the previous text, so a pointer handed out earlier dangles from here on, even after a
  // successful or refused compile.
  s.error_text.reset();
  if (!message.empty()) {
    s.error_text.reset(new char[message.size() + 1]);
    std::memcpy(s.error_text.get(), message.c_str(), message.size() + 1);
  }
  if (error_text) *error_text = s.error_text.get();
}

CompileOutcome failure_at_start(const char* message) {
  CompileOutcome out;
  out.ok = false;
  out.position = 0;
  out.message = message;
  return out;
}

// Success is -1 because 0 is a valid error position, the one that failure_at_start uses.
std::int32_t finish(CompileCallState& s, const CompileOutcome& out, const char** error_text,
                    CompileOutcome* outcome) {
  hand_out_error(s, out.ok ? std::string() : out.message, error_text);
  if (outcome) *outcome = out;
  return out.ok ? -1 : out.position;
}

}  // namespace

std::int32_t make_tokens_to_code(Library& lib, CodeObject* code, const char** error_text,
                                 const CompileCall& call, bool header_only, CompileOutcome* outcome) {
  const engine::EngineState& sw = lib.engine;
  CompileCallState& s = lib.compile_calls;
  // A null object counts as success too. A header-only compile is not deferred.
  if (!code || (sw.compile_on_demand && sw.viewer_mode && !header_only)) {
    if (outcome) {
      *outcome = CompileOutcome();
      outcome->ok = true;
    }
    return -1;
  }
  // Refused before s.last and the last score are touched, so the compile already running keeps its
  // own parameters.
  if (s.busy) return finish(s, failure_at_start(kCompileBusyMessage), error_text, outcome);
  // Compiling frees the list, which a running interpreter is walking.
  if (code->Running) return finish(s, failure_at_start(kCodeRunningMessage), error_text, outcome);

  lib.interp.set_last_score(call.score);
  s.last = params_for(lib, call, header_only);
  CompileOutcome out;
  {
    BusyGuard busy(s);
    try {
      out = compile_code(lib.compiler, *code, s.last);
    } catch (const std::exception& e) {
      // The missing-source error, or running out of memory: the list is
      // already gone, the object stays uncompiled.
      drop_decoded(*code);
      free_list(code->Head);
      // The list has just been freed, so the object must not keep pointing at it.
      code->Head = nullptr;
      code->Compiled = 0;
      free_param_letters(*code);
      out = failure_at_start(e.what());
    }
  }
  // A header-only compile keeps the source, because the full compile still has to read it.
  if (out.ok && !header_only && !sw.compile_on_demand && sw.viewer_mode && !sw.keep_source)
    release_source(*code);
  return finish(s, out, error_text, outcome);
}

std::int32_t parse(Library& lib, std::int32_t owner, const char* text, const char** error_text,
                   CodeObject** handle, bool keep, const CompileCall& call, CompileOutcome* outcome) {
  CompileCallState& s = lib.compile_calls;
  if (s.busy) return finish(s, failure_at_start(kCompileBusyMessage), error_text, outcome);

  lib.interp.set_last_score(call.score);
  s.last = params_for(lib, call, false);
  CodeObject* code = nullptr;
  CompileOutcome out;
  {
    BusyGuard busy(s);
    try {
      code = create_code(owner, text);
      // Stored before compiling, so the caller owns the object even when the compile fails.
      if (handle) *handle = code;
      TokenTypeEdit* list = nullptr;
      try {
        out = compile_source(lib.compiler, *code, s.last, &list);
      } catch (...) {
        // Until it is attached to the object, the list belongs to this function. It is freed here
        // and the exception goes on to the outer handler, which turns it into an error at position
        // 0.
        free_list(list);
        throw;
      }
      if (out.ok && keep) {
        code->Head = list;
        code->LocalSlots = out.local_slots;
        code->GlobalSlots = out.global_slots;
        code->Compiled = kCompiledFull;
      } else {
        // Reached on failure and also on success without keep; colouring has to come before the
        // nodes are freed.
        colour_list(list, lib.compiler.colour);
        free_list(list);
        code->Head = nullptr;
        code->Compiled = 0;
      }
    } catch (const std::exception& e) {
      debug_out("Parse : Error");
      if (code) code->Compiled = 0;
      out = failure_at_start(e.what());
    }
  }
  if (!handle) destroy_code(code);
  return finish(s, out, error_text, outcome);
}

}  // namespace zenprs
