/*
 * Connects the shared library state to the Windows hooks and COM plug-ins when the DLL is loaded,
 * and lets go of the plug-ins when it leaves. A non-null reserved on detach means the process is
 * ending.
 */
#include <windows.h>

#include "glue.h"
#include "library.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  using namespace lxserverdll;
  switch (reason) {
    case DLL_PROCESS_ATTACH: {
      DisableThreadLibraryCalls(module);
      win32::set_module(module);
      Library& lib = library();
      lib.hook_api = &win32::system_hook_api();
      lib.plugin_environment = &win32::com_environment();
      break;
    }
    case DLL_PROCESS_DETACH: {
      Library& lib = library();
      if (reserved) {
        // The process is ending: plug-in servers may already be gone.
        plugins::abandon_plugins(lib.plugins);
      } else {
        // With a null environment, end() is not called: CoUninitialize must not run inside
        // DllMain.
        plugins::remove_plugins(lib.plugins, nullptr);
      }
      lib.plugins.texts = plugins::Texts();
      break;
    }
    default:
      break;
  }
  return TRUE;
}
