// The DLL's Windows side: the real hook API and the COM plug-in environment.
#pragma once
#include <windows.h>

#include "hooks/hooks.h"
#include "plugins/dispatch.h"

namespace lxserverdll::win32 {

void set_module(HINSTANCE module);
hooks::HookApi& system_hook_api();
plugins::Environment& com_environment();

}  // namespace lxserverdll::win32
