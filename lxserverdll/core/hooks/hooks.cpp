/*
 * Recognises the two-Shift gesture in keyboard events and remembers left-button presses until
 * someone asks. Each hook procedure feeds its event into the HookState it is given, then chains it
 * through HookApi; a completed gesture goes out through notify_server before the keystroke travels
 * on. The handles in the state decide whether there is anything to install or remove.
 */
#include "hooks/hooks.h"

#include "platform/window.h"

namespace lxserverdll::hooks {
namespace {

void reset(ShiftGesture& g) {
  g.shift_count = 0;
  g.first_scan = -1;
  g.last_scan = -1;
}

}  // namespace

// Pressing Shift A sets first and last to A with count 1, pressing B makes last B with count 2,
// and releasing A then returns true. Releasing B first resets the gesture instead. Other keys
// return before touching it, so typing between the two presses does not cancel it.
bool feed_key(ShiftGesture& g, int code, std::uintptr_t vkey, std::intptr_t key_data) {
  if (code < 0 || vkey != kVkShift) return false;
  const auto bits = static_cast<std::uint32_t>(key_data);
  const auto scan = static_cast<std::int32_t>(bits & kScanBits);
  const bool released = (bits & 0x80000000u) != 0;

  if (scan != g.last_scan && !released) {
    // A press of a Shift key other than the one pressed last.
    ++g.shift_count;
    if (g.shift_count == 1) g.first_scan = scan;
    g.last_scan = scan;
    return false;
  }
  if (g.shift_count == 2 && released && scan == g.first_scan) {
    reset(g);
    return true;
  }
  if (released) reset(g);
  // Otherwise the last-pressed key repeats while held: nothing changes.
  return false;
}

// A failed install leaves the handle at zero, so a later call tries again.
void hook_keyboard(HookState& state, HookApi& api) {
  if (state.keyboard == 0) state.keyboard = api.install(HookKind::keyboard);
}

void unhook_keyboard(HookState& state, HookApi& api) {
  if (state.keyboard != 0) {
    api.remove(state.keyboard);
    state.keyboard = 0;
  }
}

void hook_mouse(HookState& state, HookApi& api) {
  if (state.mouse == 0) state.mouse = api.install(HookKind::mouse);
}

void unhook_mouse(HookState& state, HookApi& api) {
  if (state.mouse != 0) {
    api.remove(state.mouse);
    state.mouse = 0;
  }
}

std::intptr_t keyboard_proc(HookState& state, HookApi& api, int code, std::uintptr_t vkey,
                            std::intptr_t key_data) noexcept {
  if (feed_key(state.gesture, code, vkey, key_data)) notify_server();
  return api.call_next(state.keyboard, code, vkey, key_data);
}

std::intptr_t mouse_proc(HookState& state, HookApi& api, int code, std::uintptr_t message,
                         std::intptr_t data) noexcept {
  if (code >= 0 && message == kWmLButtonDown) state.mouse_down_seen = true;
  return api.call_next(state.mouse, code, message, data);
}

// Several presses between two calls count as one.
bool mouse_was_down(HookState& state) {
  const bool seen = state.mouse_down_seen;
  state.mouse_down_seen = false;
  return seen;
}

void notify_server() noexcept {
  try {
    const platform::WindowHandle server =
        platform::find_top_level_window(kServerClass, kServerTitle);
    if (server != 0) platform::send_copy_data(server, 0, kHotKeyId, nullptr, 0);
  } catch (...) {
    // Runs inside a foreign application: a lost hot key beats a crash there.
  }
}

}  // namespace lxserverdll::hooks
