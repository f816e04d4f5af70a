// Colours cross the display exports as 0x00BBGGRR; surfaces want them in
// their own pixel layout.
#pragma once

#include <cstdint>

namespace zenkrn::display {

// The display's pixel format code from the primary surface's depth and red
// mask: 15 (5-5-5), 16 (5-6-5), 24, 32; 0 for every other depth or layout.
int32_t pixel_format_code(int32_t bits_per_pixel, uint32_t red_mask);

// A colour in the layout of a surface with that format code and depth:
// 15 and 16 pack the channels' top bits, 24 and 32 bits give 0x00RRGGBB,
// anything else (8 bits: a palette index) is left as it is.
uint32_t surface_colour(int32_t pixel_format, int32_t bits_per_pixel, uint32_t colour);

}  // namespace zenkrn::display
