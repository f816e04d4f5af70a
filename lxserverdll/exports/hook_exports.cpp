/*
 * Exposes the hooks and the mouse-press query to C callers by handing the shared library state to
 * the core functions. Start-up must have set hook_api first, otherwise installing and removing
 * return without effect.
 */
#include "library.h"
#include "lxserverdll.h"

using lxserverdll::library;

void ZENCALL HookKeyboard(void) {
  auto& lib = library();
  if (lib.hook_api) lxserverdll::hooks::hook_keyboard(lib.hooks, *lib.hook_api);
}

void ZENCALL UnHookKeyboard(void) {
  auto& lib = library();
  if (lib.hook_api) lxserverdll::hooks::unhook_keyboard(lib.hooks, *lib.hook_api);
}

void ZENCALL HookMouse(void) {
  auto& lib = library();
  if (lib.hook_api) lxserverdll::hooks::hook_mouse(lib.hooks, *lib.hook_api);
}

void ZENCALL UnHookMouse(void) {
  auto& lib = library();
  if (lib.hook_api) lxserverdll::hooks::unhook_mouse(lib.hooks, *lib.hook_api);
}

intptr_t ZENCALL _MouseProc(int32_t code, uintptr_t message, intptr_t data) {
  auto& lib = library();
  // With no API to chain through, zero lets the mouse message continue to its target.
  if (!lib.hook_api) return 0;
  return lxserverdll::hooks::mouse_proc(lib.hooks, *lib.hook_api, code, message, data);
}

uint8_t ZENCALL MouseWasDown(void) {
  return lxserverdll::hooks::mouse_was_down(library().hooks) ? 1 : 0;
}
