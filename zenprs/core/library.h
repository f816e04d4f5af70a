// The one object that holds zenprs's library-wide state. Exports reach it
// through library(); core code receives it as an argument.
#pragma once
#include <string_view>

#include "builtins/builtins.h"
#include "engine/engine_state.h"
#include "interp/interp_state.h"

#include "compiler/compile_state.h"
#include "compiler_iface/compile_calls.h"

namespace zenprs {

struct Library {
  // Each subsystem adds its state here as it arrives.
  interp::InterpreterState interp;
  engine::EngineState engine;  // callbacks, host functions, flags, the current run
  CompileState compiler;  // name tables, global-variable tables, the current compile
  CompileCallState compile_calls;  // the compiler exports' error text and parameters
  builtins::BuiltinContext builtins;  // kernel pause/resume, clock, random generator
};

// The instance behind the exports (one per loaded module).
Library& library();

// This library's diagnostic output (the debugger window's channel).
void debug_out(std::string_view text);

}  // namespace zenprs
