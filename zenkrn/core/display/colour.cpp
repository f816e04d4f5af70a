/*
 * Classifies a surface's pixel layout and repacks 0x00BBGGRR colours to match it.
 */
#include "display/colour.h"

namespace zenkrn::display {

int32_t pixel_format_code(int32_t bits_per_pixel, uint32_t red_mask) {
  if (bits_per_pixel == 16) {
    if (red_mask == 0x7C00) return 15;
    if (red_mask == 0xF800) return 16;
    return 0;
  }
  if (bits_per_pixel == 24 || bits_per_pixel == 32) return bits_per_pixel;
  return 0;
}

uint32_t surface_colour(int32_t pixel_format, int32_t bits_per_pixel, uint32_t colour) {
  const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  // The format code is tested before the depth because 5-5-5 and 5-6-5 both have 16 bits per
  // pixel. Pure red 0x0000FF becomes 0x7C00 here and 0xF800 below.
  if (pixel_format == 15) return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
  if (pixel_format == 16) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
  if (bits_per_pixel == 24 || bits_per_pixel == 32) return (r << 16) | (g << 8) | b;
  return colour;
}

}  // namespace zenkrn::display
