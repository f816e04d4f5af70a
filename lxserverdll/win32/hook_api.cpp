/*
 * Implements HookApi with the Windows hook functions and routes keyboard events to the core
 * procedure. set_module has to run before install, because a hook procedure for other processes'
 * threads needs the handle of the DLL that contains it. Both procedures reach their state through
 * library().
 */
#include "glue.h"
#include "library.h"
#include "lxserverdll.h"

namespace lxserverdll::win32 {
namespace {

HINSTANCE g_module = nullptr;

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM vkey, LPARAM key_data) {
  Library& lib = library();
  // Without an API the event still goes down the chain, so other hooks see it.
  if (!lib.hook_api) return CallNextHookEx(nullptr, code, vkey, key_data);
  return hooks::keyboard_proc(lib.hooks, *lib.hook_api, code, vkey, key_data);
}

class SystemHookApi final : public hooks::HookApi {
 public:
  // Thread id 0 hooks the threads of the whole desktop, not just the caller's. A failed call
  // yields a null hook, which becomes the 0 that HookState reads as none.
  hooks::HookHandle install(hooks::HookKind kind) override {
    HHOOK hook = kind == hooks::HookKind::keyboard
                     ? SetWindowsHookExA(WH_KEYBOARD, KeyboardHookProc, g_module, 0)
                     : SetWindowsHookExA(WH_MOUSE, reinterpret_cast<HOOKPROC>(&_MouseProc),
                                         g_module, 0);
    return reinterpret_cast<hooks::HookHandle>(hook);
  }
  void remove(hooks::HookHandle hook) override {
    UnhookWindowsHookEx(reinterpret_cast<HHOOK>(hook));
  }
  std::intptr_t call_next(hooks::HookHandle hook, int code, std::uintptr_t wparam,
                          std::intptr_t lparam) override {
    return CallNextHookEx(reinterpret_cast<HHOOK>(hook), code, static_cast<WPARAM>(wparam),
                          static_cast<LPARAM>(lparam));
  }
};

}  // namespace

void set_module(HINSTANCE module) { g_module = module; }

hooks::HookApi& system_hook_api() {
  static SystemHookApi api;
  return api;
}

}  // namespace lxserverdll::win32
