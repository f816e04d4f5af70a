// Interpreter exports: configuration, the host's callbacks, running a code
// object, and the debugger's questions.
#include "code/code.h"
#include "engine/engine_state.h"
#include "engine/run.h"
#include "library.h"
#include "platform/variant.h"
#include "zenprs.h"

using zenprs::library;
namespace engine = zenprs::engine;

extern "C" {

int32_t ZENCALL _InitInterpret(void) {
  engine::init_interpret(library());
  return 1;
}

// Exceptions from the resolver step stop here, since they must not cross the C interface; the void
// return means the host gets no sign of one.
void ZENCALL AssignFuncs(TFuncResolver resolver) {
  try {
    engine::assign_host_functions(library().engine.host,
                                  reinterpret_cast<engine::HostResolver>(resolver));
  } catch (...) {
  }
}

intptr_t ZENCALL SetBreakCallBack(TBreakCallBack on_break, TWatchResultCallBack on_watch,
                                  TInfoCallBack info) {
  engine::EngineState& e = library().engine;
  e.break_callback = reinterpret_cast<engine::BreakCallback>(on_break);
  e.watch_result = reinterpret_cast<engine::WatchResultCallback>(on_watch);
  // The info callback is kept in the interpreter state, while the other two live in the engine
  // state.
  library().interp.set_info_callback(reinterpret_cast<zenprs::InfoCallback>(info));
  return reinterpret_cast<intptr_t>(info);
}

void ZENCALL ForViewer(void) { library().engine.viewer_mode = true; }

uint8_t ZENCALL ParseOnDemand(uint8_t flag) {
  library().engine.compile_on_demand = flag != 0;
  // Hands back the caller's raw value, not the stored bool: ParseOnDemand(5) returns 5, while
  // IsParsingOnDemand then returns 1.
  return flag;
}

uint8_t ZENCALL IsParsingOnDemand(void) { return library().engine.compile_on_demand ? 1 : 0; }

uint8_t ZENCALL KeepSourceCode(uint8_t flag) {
  library().engine.keep_source = flag != 0;
  return flag;
}

int32_t ZENCALL Interpret(TInterpretRequest* request) {
  // A null request counts as success, as there is nothing to run.
  if (!request) return 1;
  engine::InterpretRequest r;
  r.code = reinterpret_cast<zenprs::CodeObject*>(request->Code);
  r.reset = request->Reset;
  r.movie = request->Movie;
  r.score = request->Score;
  // Seeded with the host's own value, so the copy back below changes nothing unless the run sets a
  // code.
  r.result_code = request->ResultCode;
  int32_t result = engine::interpret(library(), r);
  request->ResultCode = r.result_code;
  return result;
}

uint8_t ZENCALL ChangeCodeOwner(TCodeObject* code, int32_t owner, int32_t* old_owner) {
  if (!code) return 0;
  auto* c = reinterpret_cast<zenprs::CodeObject*>(code);
  // Must come before the assignment below, or the caller would get the new owner back; a null
  // old_owner skips only this report.
  if (old_owner) *old_owner = c->Owner;
  c->Owner = owner;
  return 1;
}

uint8_t ZENCALL IsInterPretting(int32_t movie) {
  return library().engine.current_movie == movie ? 1 : 0;
}

const char* ZENCALL GetLastErrorMessage(void) {
  const engine::EngineState& e = library().engine;
  // The flag, not the text, decides between null and a pointer, so an empty message can still be
  // reported. The pointer refers to the library's own string, and the host must not free it.
  return e.has_error_message ? e.last_error_message.c_str() : nullptr;
}

uint8_t ZENCALL GetValue(int32_t* position, VARIANT* value) {
  if (!position || !value) return 0;
  // Both are passed by reference, so the evaluator writes straight into the host's variables.
  return engine::get_value(library(), *position, *value) ? 1 : 0;
}

}  // extern "C"
