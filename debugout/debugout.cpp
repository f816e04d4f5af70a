/*
 * Finds the receiving window anew on each call, so no handle is kept that could go stale when the
 * debugger closes. The text goes out as given, except that two reserved words are replaced by a
 * memory figure first.
 */
#include "debugout.h"

#include <string>

#include "platform/memory.h"
#include "platform/window.h"

namespace debugout {
namespace {

platform::WindowHandle find_receiver(std::uint8_t target) {
  switch (target) {
    case 0:
      if (auto w = platform::find_top_level_window("TfrmMess", "Debugger")) return w;
      return platform::find_top_level_window("TfrmDebug", "Zentrovista Debugger");
    case 1:
      return platform::find_top_level_window("TfrmDebug", "Zentrovista Debugger");
    default:
      return 0;
  }
}

}  // namespace

void send_debug_text(std::string_view text, std::uint8_t target) {
  platform::WindowHandle window = find_receiver(target);
  if (!window) return;

  std::string payload;
  // The whole text must match, case included: "ALLOC" sends a decimal byte count, while "alloc" or
  // "ALLOC " is sent as ordinary text.
  if (text == "ALLOC") {
    payload = std::to_string(platform::allocated_bytes());
  } else if (text == "TOTALAVAILVIR") {
    payload = std::to_string(platform::available_virtual_bytes());
  } else {
    payload.assign(text.data(), text.size());
  }
  // The receiver gets the zero-terminated text; std::string keeps the
  // terminator in place, so size() + 1 bytes are valid.
  platform::send_copy_data(window, 0, 0, payload.c_str(),
                           static_cast<std::uint32_t>(payload.size() + 1));
}

}  // namespace debugout
