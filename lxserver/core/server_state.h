// LxServer's program-wide state; the window procedure and timers reach it
// through server_state(), core code receives it as an argument.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "lookup/ports.h"
#include "settings/server_texts.h"

namespace lxserver {

struct ServerState {
  std::unique_ptr<Hub> hub;  // null until created, and after release
  bool add_mouse_pos = true;
  bool add_message = true;
  WindowId last_window = 0;  // window of the last successful lookup
  bool hot_key_looks_up = true;
  bool tray_pending = true;

  Point prev_pos;         // pointer at the previous watch tick
  Point last_lookup_pos;  // position of the last mouse lookup attempt
  std::int32_t last_kind = 0;

  std::string about_link;

  // The visible texts; the localisation chooses them at start.
  const ServerTexts* texts = &english_texts();

  // A report or question box is up: its message loop still delivers the
  // timers, which must not open further boxes or look up meanwhile.
  bool modal = false;
};

ServerState& server_state();

}  // namespace lxserver
