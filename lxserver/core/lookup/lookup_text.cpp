/*
 * Builds the text posted for a successful lookup by appending up to two elements to the plug-in's
 * info text.
 */
#include "lookup/lookup_text.h"

namespace lxserver {

const char* trigger_name(std::int32_t kind) {
  switch (kind) {
    case kMouseMove: return "MOUSEMOVE";
    case kMouseMoveCtrl: return "MOUSEMOVECTRL";
    case kMouseMoveShift: return "MOUSEMOVESHIFT";
    case kHotKey: return "HOTKEY";
    case kHotKeyCtrl: return "HOTKEYCTRL";
    default: return "";
  }
}

std::string lookup_text(const std::string& info, std::int32_t kind,
                        std::optional<Point> position, bool add_message) {
  std::string text = info;
  // With position (5, 7) and kind 1, MOUSEPOS with x 5 and y 7 comes first, then MSG with type
  // MOUSEMOVE.
  if (position) {
    text += "<MOUSEPOS x=\"";
    text += std::to_string(position->x);
    text += "\" y=\"";
    text += std::to_string(position->y);
    text += "\"/>";
  }
  if (add_message) {
    text += "<MSG type=\"";
    text += trigger_name(kind);
    text += "\"/>";
  }
  return text;
}

}  // namespace lxserver
