// Frame transitions as schedules: which parts of the frame are presented at
// each step and how long to pause afterwards. The schedules are plain data so
// that the order and the timing can be checked without a screen; the Windows
// presentation only walks the steps on DirectDraw.
#pragma once

#include <cstdint>
#include <vector>

namespace zenkrn::display {

// A part of the frame relative to the destination's top-left corner, right
// and bottom exclusive. Parts never reach outside (0, 0, width, height).
struct Piece {
  int32_t left, top, right, bottom;
};

enum class StepAction : uint8_t {
  present,         // present the pieces
  dissolve_blend,  // blend the new frame onto the back surface at `level`, then present
  dissolve_final,  // copy the new frame into the back surface unblended, then present
  fade_tint,       // tint the back surface towards the fade colour at `level`, then present
};

struct TransitionStep {
  StepAction action = StepAction::present;
  int32_t level = 0;  // blend or tint level (share of the picture already there, out of 64)
  int32_t blend_mode = 0;  // dissolve_blend: the blit mode that gives `level`
  uint8_t piece_count = 0;
  Piece pieces[4] = {};
  int32_t pause_ms = 0;  // busy wait after the step; 0 = none
};

// The transition actually run on a display of the given depth: the dissolve
// and the fades are cuts at 8 bits and less and present nothing at depths
// other than 16, 24 and 32; every other code is kept.
int32_t transition_for_depth(int32_t code, int32_t depth);

// True for the codes that present something (0, 101, 201-204, 301, 401-403,
// 501-503, 601, 602).
bool is_known_transition(int32_t code);

// The steps of a transition over a destination of width x height. Unknown
// codes, and a width or height of 0 or less, give no steps (nothing is
// presented and nothing is divided by 0). Pauses are duration div the
// transition's divisor; a quotient of 0 or less means no pause.
std::vector<TransitionStep> plan_transition(int32_t code, int32_t duration, int32_t width,
                                            int32_t height);

// n / 2 rounded to the nearest integer, halves to even (n >= 0).
int32_t half_rounded_even(int32_t n);

// The fade colour of 601 (black) and 602 (white), as 0x00BBGGRR.
uint32_t fade_colour(int32_t code);

}  // namespace zenkrn::display

namespace zenkrn::display {

// The part of a source of another size that matches a piece of the
// destination: strips advance pixel for pixel in both, and an edge on the
// destination's far side lands on the source's far side (so whole rows and
// columns stay whole when the presentation stretches).
Piece source_piece(const Piece& piece, int32_t width, int32_t height, int32_t source_width,
                   int32_t source_height);

}  // namespace zenkrn::display
