// Library-wide state of the display engine: the switches that choose where
// off-screen surfaces live, and the imaging kit found at load.
#pragma once

namespace zenkrn::display {

struct Kit;  // the imaging kit's bound procedures (Windows build only)

struct DisplayState {
  bool allow_video = false;      // off-screen surfaces may go to video memory
  bool force_video = false;      // ... and must be allowed while this is on
  bool full_screen_blt = true;   // presentation copies the whole back surface
  Kit* kit = nullptr;            // owned by the load glue; null: built-in loader only
  bool kit_searched = false;     // the kit is looked for once, on the first load

  bool video_allowed() const { return allow_video || force_video; }
  void allow(bool on) { allow_video = on; }
  void force(bool on) {
    force_video = on;
    if (on) allow_video = true;
  }
};

}  // namespace zenkrn::display
