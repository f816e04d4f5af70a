// The one object that holds zenkrn's library-wide state. Exports reach it
// through library(); core code receives it as an argument.
#pragma once
#include <string_view>

#include "base/state.h"

#include "blend/blend_surface.h"
#include "display/display_state.h"
#include "link/interpreter_link.h"
#include "sound/sound_output.h"
#include "timer/timer_kernel.h"

namespace zenkrn {

struct Library {
  // Each subsystem adds its state here as it arrives.
  base::BaseState bases;  // archive bases and the book configuration
  blend::BlendState blend;
  display::DisplayState display;
  timer::TimerKernel timer;
  link::InterpreterLink interpreter;  // the interpreter library script runs are passed to
  sound::SoundOutput sound;           // the shared DirectSound object
};

// The instance behind the exports (one per loaded module).
Library& library();

// This library's diagnostic output (the debugger window's channel).
void debug_out(std::string_view text);

}  // namespace zenkrn
