// Drawing helpers shared by the blits and the frame presentation.
#pragma once

#include "blend/blend.h"
#include "surfaces.h"

namespace zenkrn::display {

RECT win_rect(const TZenRect& r);

// The blend layout of a display: 15/16 by its pixel format at 16 bits, 24,
// 32; false for any other depth or an unknown 16-bit layout.
bool blend_format(int32_t depth, int32_t pixel_format, blend::PixelFormat& out);

// Tints rect of the back surface towards colour (0x00BBGGRR) at level; does
// nothing when the surface cannot be locked or the depth has no blend.
void tint_back(TZenDDraw* display, const TZenRect& rect, uint32_t colour, int32_t level);

// Blends the source rectangle of source onto the back surface at (x, y).
void blend_onto_back(TZenDDraw* display, IDirectDrawSurface2* source, blend::PixelFormat format, int32_t x,
                     int32_t y, const TZenRect& from, int32_t mode);

}  // namespace zenkrn::display
