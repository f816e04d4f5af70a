// The one object that holds lxserverdll's library-wide state. Exports reach it
// through library(); core code receives it as an argument.
#pragma once
#include <string_view>

#include "hooks/hooks.h"
#include "plugins/dispatch.h"

namespace lxserverdll {

struct Library {
  hooks::HookState hooks;
  // Installs and chains the system hooks; set by the DLL's start-up (or a
  // test). Without it the hook exports do nothing.
  hooks::HookApi* hook_api = nullptr;

  plugins::DispatchState plugins;
  // Registry list and object creation; set by the DLL's start-up (or a
  // test). Without it no plug-ins are listed.
  plugins::Environment* plugin_environment = nullptr;
};

// The instance behind the exports (one per loaded module).
Library& library();

// This library's diagnostic output (the debugger window's channel).
void debug_out(std::string_view text);

}  // namespace lxserverdll
