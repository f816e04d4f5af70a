// The global keyboard and mouse hooks: the double-Shift recogniser, the
// notification of the server window, and the remembered left-button press.
// The hook procedures run inside whatever process receives the input, so
// nothing here may throw or block beyond the one synchronous notification.
#pragma once
#include <cstdint>

namespace lxserverdll::hooks {

constexpr std::uint32_t kScanBits = 0x00FF0000;  // key data bits 16-23: tells left from right Shift
constexpr std::uintptr_t kVkShift = 0x10;
constexpr std::uintptr_t kWmLButtonDown = 0x0201;
constexpr std::uint32_t kHotKeyId = 9999;  // copy-data identifier the server reacts to
constexpr char kServerClass[] = "TfrmLexitipServer";
constexpr char kServerTitle[] = "Lexitip Server";

// Hold one Shift key, press the other, release the first.
struct ShiftGesture {
  std::int32_t shift_count = 0;
  std::int32_t first_scan = -1;
  std::int32_t last_scan = -1;
};

// One keyboard-hook event; true when it completes the gesture (the
// gesture is then reset).
bool feed_key(ShiftGesture& gesture, int code, std::uintptr_t vkey, std::intptr_t key_data);

enum class HookKind { keyboard, mouse };
using HookHandle = std::uintptr_t;  // 0: none

// Installing and chaining system hooks; the real one lives in the DLL's
// Windows glue, tests bring their own.
class HookApi {
 public:
  virtual ~HookApi() = default;
  virtual HookHandle install(HookKind kind) = 0;  // 0 when it fails
  virtual void remove(HookHandle hook) = 0;
  virtual std::intptr_t call_next(HookHandle hook, int code, std::uintptr_t wparam,
                                  std::intptr_t lparam) = 0;
};

// Per-process: every process the hook is mapped into has its own copy.
struct HookState {
  HookHandle keyboard = 0;
  HookHandle mouse = 0;
  ShiftGesture gesture;
  bool mouse_down_seen = false;
};

void hook_keyboard(HookState& state, HookApi& api);
void unhook_keyboard(HookState& state, HookApi& api);
void hook_mouse(HookState& state, HookApi& api);
void unhook_mouse(HookState& state, HookApi& api);

// The hook procedures' bodies; both always pass the event on.
std::intptr_t keyboard_proc(HookState& state, HookApi& api, int code, std::uintptr_t vkey,
                            std::intptr_t key_data) noexcept;
std::intptr_t mouse_proc(HookState& state, HookApi& api, int code, std::uintptr_t message,
                         std::intptr_t data) noexcept;

// Whether a left-button press was seen since the last call; clears it.
bool mouse_was_down(HookState& state);

// Tells the server window about the hot key and waits until it has handled
// it; nothing happens when no server runs.
void notify_server() noexcept;

}  // namespace lxserverdll::hooks
