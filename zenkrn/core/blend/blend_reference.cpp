// The mixing rule written out plainly, pixel by pixel, on the 8-bit scale.
#include "blend/blend.h"

#include <cstddef>

namespace zenkrn::blend::reference {
namespace {

// Widened 5-bit channels reach at most 248 and 6-bit ones 252; only 8-bit channels and the tint
// colour can reach 255.
struct Rgb {
  int r, g, b;  // 0..255
};

// The 16-bit value is assembled low byte first, whatever the processor's byte order. Reading two
// bytes is within bounds for the 24- and 32-bit formats too. In Rgb555, 0x7FFF gives 248 for each
// channel.
Rgb read_pixel(PixelFormat format, const uint8_t* p) {
  const int v16 = p[0] | (p[1] << 8);
  switch (format) {
    case PixelFormat::Rgb555:
      return {((v16 >> 10) & 31) * 8, ((v16 >> 5) & 31) * 8, (v16 & 31) * 8};
    case PixelFormat::Rgb565:
      return {((v16 >> 11) & 31) * 8, ((v16 >> 5) & 63) * 4, (v16 & 31) * 8};
    case PixelFormat::Rgb888:
    case PixelFormat::Rgbx8888:
      break;
  }
  return {p[2], p[1], p[0]};
}

// Division drops the low bits without rounding: a mixed 251 becomes 31 in a 5-bit channel, since
// 251 / 8 truncates.
void write_pixel(PixelFormat format, uint8_t* p, Rgb c) {
  int v16 = 0;
  switch (format) {
    case PixelFormat::Rgb555:
      v16 = ((c.r / 8) << 10) | ((c.g / 8) << 5) | (c.b / 8);
      break;
    case PixelFormat::Rgb565:
      v16 = ((c.r / 8) << 11) | ((c.g / 4) << 5) | (c.b / 8);
      break;
    case PixelFormat::Rgb888:
    case PixelFormat::Rgbx8888:  // the fourth byte stays as it is
      p[0] = static_cast<uint8_t>(c.b);
      p[1] = static_cast<uint8_t>(c.g);
      p[2] = static_cast<uint8_t>(c.r);
      return;
  }
  p[0] = static_cast<uint8_t>(v16);
  p[1] = static_cast<uint8_t>(v16 >> 8);
}

// The weights add up to 64, so the result stays between the two inputs and needs no clamping.
// Level 16 with dest 200 and added 100 gives (3200 + 4800) / 64 = 125.
int mix(int level, int dest, int added) { return (level * dest + (64 - level) * added) / 64; }

Rgb mix(int level, Rgb dest, Rgb added) {
  return {mix(level, dest.r, added.r), mix(level, dest.g, added.g), mix(level, dest.b, added.b)};
}

bool nothing_to_do(int32_t level, const void* bits, int32_t width, int32_t height) {
  return !is_level(level) || bits == nullptr || width <= 0 || height <= 0;
}

}  // namespace

void blend_rect(PixelFormat format, int32_t level, uint8_t* bits, int32_t width, int32_t height,
                int32_t pitch, uint32_t colour) {
  if (nothing_to_do(level, bits, width, height)) return;
  // The colour keeps its full 8 bits here even for 16-bit formats; only the mixed result is cut to
  // the channel width.
  const Rgb added{static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF)};
  const int bpp = bytes_per_pixel(format);
  for (int32_t y = 0; y < height; ++y) {
    // Widened before multiplying, so the offset isn't limited to 32 bits on a 64-bit build. A
    // negative pitch steps to lower addresses.
    uint8_t* row = bits + static_cast<ptrdiff_t>(y) * pitch;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = row + static_cast<intptr_t>(x) * bpp;
      write_pixel(format, p, mix(level, read_pixel(format, p), added));
    }
  }
}

void blend_blt(PixelFormat format, int32_t level, uint8_t* dest, const uint8_t* source,
               int32_t width, int32_t height, int32_t dest_pitch, int32_t source_pitch) {
  if (nothing_to_do(level, dest, width, height) || source == nullptr) return;
  const int bpp = bytes_per_pixel(format);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* drow = dest + static_cast<ptrdiff_t>(y) * dest_pitch;
    const uint8_t* srow = source + static_cast<ptrdiff_t>(y) * source_pitch;
    for (int32_t x = 0; x < width; ++x) {
      const intptr_t offset = static_cast<intptr_t>(x) * bpp;
      // Read only when its turn comes, after the earlier pixels are stored. If dest starts one
      // pixel after source, pixel 1 takes as its source the result just written for pixel 0.
      const Rgb added = read_pixel(format, srow + offset);
      write_pixel(format, drow + offset, mix(level, read_pixel(format, drow + offset), added));
    }
  }
}

}  // namespace zenkrn::blend::reference
