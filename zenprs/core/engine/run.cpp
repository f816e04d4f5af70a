#include "engine/run.h"

#include <cstdint>
#include <memory>

#include "compiler/compiler.h"
#include "compiler_iface/compile_calls.h"
#include "engine/engine_state.h"
#include "engine/info_text.h"
#include "engine/interpreter.h"
#include "library.h"
#include "platform/dialog.h"

namespace zenprs::engine {

namespace {

// The host's info callback doubles as the compiler's host callback during
// a compile on demand; the compiler's record is passed through untouched.
thread_local InfoCallback compile_forward = nullptr;

void HOSTCALL forward_to_info(std::int32_t movie, std::int32_t score, std::int32_t message,
                              void* record) {
  if (!compile_forward || !record) return;
#if UINTPTR_MAX <= 0xffffffffu
  // The compiler's request record is the info record's first four slots.
  compile_forward(movie, score, message, static_cast<InfoRecord*>(record));
#else
  // Natively the request's name is a full pointer: carry the name requests
  // over in the info record's shape; the others have no such shape here.
  if (message < kInfoCastFrameChannel || message > kInfoMethodId) return;
  auto* req = static_cast<CompileRequest*>(record);
  InfoRecord r{};
  set_record_text(r, 0, reinterpret_cast<const char*>(req->Name));
  std::int32_t sent = r.s[0];
  r.s[1] = req->Value1;
  r.s[2] = req->Value2;
  r.s[3] = req->Position;
  compile_forward(movie, score, message, &r);
  if (r.s[0] != sent) req->Name = r.s[0];
  req->Value1 = r.s[1];
  req->Value2 = r.s[2];
#endif
}

void show_compile_error(const std::string& text) {
  platform::show_message_dialog(text, platform::DialogIcon::Error, platform::DialogButtons::Ok);
}

// Compiles an uncompiled code object at its first run, through the same
// door as MakeTokensToCode. False, with nothing touched, when a compile is
// already running: this run then comes from a host callback of that
// compile, and compiling now would free the list it is building.
bool compile_on_demand(Library& lib, CodeObject& code, const InterpretRequest& request) {
  if (lib.compile_calls.busy) return false;
  EngineState& st = lib.engine;
  st.viewer_mode = false;
  InfoCallback saved_forward = compile_forward;
  compile_forward = lib.interp.info_callback;
  try {
    CompileCall call;
    call.movie = request.movie;
    call.score = request.score;
    call.host = lib.interp.info_callback ? &forward_to_info : nullptr;
    call.globals_allowed = request.reset != 0;
    CompileOutcome out;
    make_tokens_to_code(lib, &code, nullptr, call, false, &out);
    // Also a code object without source: tell the user why nothing runs.
    if (!out.ok) show_compile_error(out.message);
  } catch (...) {
  }
  compile_forward = saved_forward;
  st.viewer_mode = true;
  if (!st.keep_source) release_source(code);
  return true;
}

// A run refused before it starts, reported as a failed run is.
std::int32_t refuse_run(Library& lib, InterpretRequest& request, const char* message) {
  EngineState& st = lib.engine;
  st.has_error_message = true;
  st.last_error_message = message;
  request.result_code = 0;
  st.last_error_code = 0;
  if (st.break_callback) {
    std::int32_t position = 0;
    st.break_callback(request.movie, request.score, request.code, request.code->Owner, 0, 0, 0, 1, 0,
                      &position);
  }
  return kRunFailed;
}

// Restores the current run when a run ends, however it ends.
struct CurrentRunSaver {
  EngineState& st;
  TInterpret* interpreter;
  std::int32_t movie;
  explicit CurrentRunSaver(EngineState& s) : st(s), interpreter(s.current), movie(s.current_movie) {}
  ~CurrentRunSaver() {
    st.current = interpreter;
    st.current_movie = movie;
  }
  CurrentRunSaver(const CurrentRunSaver&) = delete;
  CurrentRunSaver& operator=(const CurrentRunSaver&) = delete;
};

}  // namespace

std::int32_t interpret(Library& lib, InterpretRequest& request) noexcept {
  std::int32_t result = kRunSucceeded;
  CodeObject* code = request.code;
  if (!code) return result;
  EngineState& st = lib.engine;

  if (st.compile_on_demand && code->Compiled == 0 && st.viewer_mode && !code->Running &&
      !compile_on_demand(lib, *code, request))
    return refuse_run(lib, request, kCompileBusyMessage);

  st.has_error_message = false;
  st.last_error_message.clear();

  if (WatchListCallback cb = st.watch_list) {
    cb(nullptr, -1, 0, -1, request.reset ? 1 : 0);
    if (request.reset) cb(nullptr, -1, 0, -1, 0);
  }
  if (!code->Head) return result;

  try {
    CurrentRunSaver saver(st);
    std::unique_ptr<TInterpret> in(new TInterpret(lib, request.movie, request.reset != 0,
                                                  code->GlobalSlots, code->LocalSlots, code->Head));
    st.current = in.get();
    st.current_movie = request.movie;
    in->movie = request.movie;
    in->score = request.score;
    in->code = code;

    TInterpretObject* object = in->object;
    if (object) ++object->useCount;
    std::uint8_t was_running = code->Running;  // a nested run of the same code
    code->Running = 255;
    result = in->run(request.result_code);
    code->Running = was_running;
    if (object) --object->useCount;

    if (request.result_code == interp::kErrBreak) result = kRunSucceeded;
    // Kept for geterr() whether or not a debugger hears of the failure.
    if (result != kRunSucceeded) st.last_error_code = request.result_code;

    if (in->stepping && st.break_callback) {
      std::int32_t position = 0;
      st.break_callback(0, 0, nullptr, 0, 0, 0, request.result_code, 0, 0, &position);
    }

    st.current = saver.interpreter;
    if (object && object->useCount == 0) interp::free_stack(*object);
    in.reset();  // by-reference parameters are written back here
    st.current_movie = saver.movie;

    if (result != kRunSucceeded && st.break_callback) {
      std::int32_t position = st.last_error_position;
      std::int32_t pos_arg = position;
      st.break_callback(request.movie, request.score, code, code->Owner, position, position,
                        request.result_code, 1, 0, &pos_arg);
      st.last_error_position = 0;
    }

    if (st.current_movie == -1 && lib.interp.info_callback) {
      InfoRecord r{};
      lib.interp.info_callback(request.movie, request.score, kInfoOutermostRunEnded, &r);
    }
  } catch (...) {
    // The saver has restored the current run; the result stands as it was.
  }
  return result;
}

bool get_value(Library& lib, std::int32_t& position, VARIANT& value) noexcept {
  TInterpret* in = lib.engine.current;
  if (!in) return false;
  try {
    return in->debugger_value(position, value);
  } catch (...) {
    return false;
  }
}

void init_interpret(Library& lib) noexcept {
  EngineState& st = lib.engine;
  st.break_callback = nullptr;
  st.variable_changed = nullptr;
  st.host.go_to = nullptr;
  st.host.setprop = nullptr;
  st.host.getprop = nullptr;
  st.host.refresh = nullptr;
  st.host.callmethod = nullptr;
  st.host.getscorehandle = nullptr;
  st.host.msggetinfo = nullptr;
  st.current = nullptr;
  st.last_error_code = 0;
  st.has_error_message = false;
  st.last_error_message.clear();
  st.current_movie = -1;
  lib.builtins.random.seed_from_clock();
}

}  // namespace zenprs::engine
