// Software mixing of pixels on locked surface memory: a rectangle blend
// (tint towards one colour) and a blit blend (mix a source picture in), in
// the four pixel formats of the display engine.
//
// Level L in 0..63 is the weight, out of 64, of the pixel already there;
// 64 - L is the weight of the new colour or source pixel. Per channel, on an
// 8-bit scale (5-bit values times 8, 6-bit values times 4):
//     mixed = (L * dest + (64 - L) * new) / 64      (truncating)
// cut back to the channel width by dropping low bits. Any other level (taken
// as unsigned, so negative ones too) leaves the pixels alone.
#pragma once

#include <cstdint>

namespace zenkrn::blend {

enum class PixelFormat {
  Rgb555,   // 16 bits: red 10-14, green 5-9, blue 0-4; bit 15 written as 0
  Rgb565,   // 16 bits: red 11-15, green 5-10, blue 0-4
  Rgb888,   // bytes blue, green, red
  Rgbx8888  // bytes blue, green, red, and a fourth byte that is never changed
};

constexpr int bytes_per_pixel(PixelFormat format) {
  return format == PixelFormat::Rgb888 ? 3 : format == PixelFormat::Rgbx8888 ? 4 : 2;
}

constexpr bool is_level(int32_t level) { return static_cast<uint32_t>(level) <= 63; }

// Tints width x height pixels at bits (rows pitch bytes apart) towards
// colour 0x00BBGGRR. Bytes between a row's end and the next row are never
// touched. Null bits or an empty size do nothing.
void blend_rect(PixelFormat format, int32_t level, uint8_t* bits, int32_t width, int32_t height,
                int32_t pitch, uint32_t colour);

// Mixes width x height source pixels into the destination.
void blend_blt(PixelFormat format, int32_t level, uint8_t* dest, const uint8_t* source,
               int32_t width, int32_t height, int32_t dest_pitch, int32_t source_pitch);

// Whether the routines above take rows sixteen bytes at a time with SSE2:
// true when the processor has it. Tests set it false to check the plain
// path (and restore it); nothing else changes it.
bool& sse2_in_use();

// The rule applied literally, one pixel at a time in row order. The fast
// routines above must give exactly its results; tests and benchmarks use it
// as their yardstick, and blend_blt falls back to it when source and
// destination memory overlap (where only the pixel order defines the result).
namespace reference {
void blend_rect(PixelFormat format, int32_t level, uint8_t* bits, int32_t width, int32_t height,
                int32_t pitch, uint32_t colour);
void blend_blt(PixelFormat format, int32_t level, uint8_t* dest, const uint8_t* source,
               int32_t width, int32_t height, int32_t dest_pitch, int32_t source_pitch);
}  // namespace reference

}  // namespace zenkrn::blend
