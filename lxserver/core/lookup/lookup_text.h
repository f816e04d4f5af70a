// The text that leaves the server for each successful lookup: the plug-in's
// info text, the pointer-position element (mouse lookups) and the trigger
// element.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "lookup/ports.h"

namespace lxserver {

enum TriggerKind : std::int32_t {
  kMouseMove = 1,
  kMouseMoveCtrl = 2,
  kMouseMoveShift = 3,
  kHotKey = 4,
  kHotKeyCtrl = 5,
};

inline bool is_mouse_kind(std::int32_t kind) { return kind >= 1 && kind <= 3; }
inline bool is_hot_key_kind(std::int32_t kind) { return kind == 4 || kind == 5; }

// "MOUSEMOVE" ... "HOTKEYCTRL"; empty for any other value.
const char* trigger_name(std::int32_t kind);

// `position` only for mouse lookups with the position element switched on.
std::string lookup_text(const std::string& info, std::int32_t kind,
                        std::optional<Point> position, bool add_message);

}  // namespace lxserver
