// Rectangle helpers of the display: the back surface's clip rectangle and
// the union used to collect the parts of a frame that changed.
#pragma once

#include "zenkrn.h"

namespace zenkrn::display {

// A rectangle whose width + height is 0 counts as empty (so does (0,0,0,0)).
bool is_empty(const TZenRect& r);

// Left and top below 0 become 0; right and bottom beyond the surface become
// its width and height. Nothing else is changed.
TZenRect clamp_to_surface(const TZenRect& r, int32_t width, int32_t height);

// a empty: b; b empty: a; otherwise the smallest rectangle holding both.
TZenRect combine(const TZenRect& a, const TZenRect& b);

bool equal(const TZenRect& a, const TZenRect& b);

// Cuts a blit's destination to clip and moves the source's edges by the
// same amounts. False (nothing changed) when no pixel of dest is inside.
bool clip_blit(const TZenRect& clip, TZenRect& dest, TZenRect& source);

}  // namespace zenkrn::display
