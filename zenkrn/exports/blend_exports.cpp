// Exports of the blend routines: thin entries over zenkrn::blend.
#include "blend/blend.h"
#include "blend/blend_surface.h"
#include "library.h"
#include "zenkrn.h"

using zenkrn::blend::PixelFormat;

namespace {

// Shared by the four BlendRect exports, which differ only in the format. The cast to bytes fits
// the pitch, which counts bytes and not pixels.
void rect(PixelFormat format, int32_t level, void* bits, int32_t width, int32_t height, int32_t pitch,
          uint32_t colour) {
  zenkrn::blend::blend_rect(format, level, static_cast<uint8_t*>(bits), width, height, pitch, colour);
}

// Destination comes before source here, the reverse of surface(). Each side has its own pitch, so
// the two blocks may have rows of different length.
void blt(PixelFormat format, int32_t level, void* dest, const void* source, int32_t width, int32_t height,
         int32_t dest_pitch, int32_t source_pitch) {
  zenkrn::blend::blend_blt(format, level, static_cast<uint8_t*>(dest), static_cast<const uint8_t*>(source),
                           width, height, dest_pitch, source_pitch);
}

// Source comes before destination here, the reverse of blt(). The mode is passed on as it is and
// becomes a level further down: 150 gives (150 - 100) * 0.64 = 32, an even mix, and 199 gives
// 63.36, cut to 63. Mode 200 would give 64, which is outside the levels that change anything.
void surface(PixelFormat format, void* source, void* dest, int32_t x, int32_t y, int32_t left, int32_t top,
             int32_t right, int32_t bottom, int32_t mode) {
  try {
    zenkrn::blend::SurfaceHandles* handles = zenkrn::library().blend.surfaces;
    // Without a handle provider, or with either surface missing, nothing is drawn and the host is
    // not told, as there is no result.
    if (handles == nullptr || source == nullptr || dest == nullptr) return;
    // Built inside the try block, so that an exception from wrapping a handle is caught as well.
    zenkrn::blend::HandleSurface from(*handles, source), to(*handles, dest);
    zenkrn::blend::blend_surface(format, from, to, x, y, {left, top, right, bottom}, mode);
  } catch (...) {
    // The surfaces belong to the display engine; whatever it throws stays here.
  }
}

}  // namespace

extern "C" {

// Two bytes per pixel: a width of 3 covers 6 bytes of each row.
void ZENCALL BlendRect15(int32_t level, void* bits, int32_t width, int32_t height, int32_t pitch,
                         uint32_t colour) {
  rect(PixelFormat::Rgb555, level, bits, width, height, pitch, colour);
}
void ZENCALL BlendRect16(int32_t level, void* bits, int32_t width, int32_t height, int32_t pitch,
                         uint32_t colour) {
  rect(PixelFormat::Rgb565, level, bits, width, height, pitch, colour);
}
// Three bytes per pixel: a width of 5 covers 15 bytes, so a pitch of 16 leaves one byte over. At
// level 16 a channel of 64 tinted towards 128 becomes (64 * 16 + 128 * 48) / 64 = 112.
void ZENCALL BlendRect24(int32_t level, void* bits, int32_t width, int32_t height, int32_t pitch,
                         uint32_t colour) {
  rect(PixelFormat::Rgb888, level, bits, width, height, pitch, colour);
}
void ZENCALL BlendRect32(int32_t level, void* bits, int32_t width, int32_t height, int32_t pitch,
                         uint32_t colour) {
  rect(PixelFormat::Rgbx8888, level, bits, width, height, pitch, colour);
}

// The format holds for both blocks; there is no conversion between source and destination.
void ZENCALL BlendBlt15(int32_t level, void* dest, const void* source, int32_t width, int32_t height,
                        int32_t dest_pitch, int32_t source_pitch) {
  blt(PixelFormat::Rgb555, level, dest, source, width, height, dest_pitch, source_pitch);
}
void ZENCALL BlendBlt16(int32_t level, void* dest, const void* source, int32_t width, int32_t height,
                        int32_t dest_pitch, int32_t source_pitch) {
  blt(PixelFormat::Rgb565, level, dest, source, width, height, dest_pitch, source_pitch);
}
void ZENCALL BlendBlt24(int32_t level, void* dest, const void* source, int32_t width, int32_t height,
                        int32_t dest_pitch, int32_t source_pitch) {
  blt(PixelFormat::Rgb888, level, dest, source, width, height, dest_pitch, source_pitch);
}
// Four bytes per pixel, so each pitch must be at least 4 * width for rows not to overlap.
void ZENCALL BlendBlt32(int32_t level, void* dest, const void* source, int32_t width, int32_t height,
                        int32_t dest_pitch, int32_t source_pitch) {
  blt(PixelFormat::Rgbx8888, level, dest, source, width, height, dest_pitch, source_pitch);
}

// The rectangle is in source coordinates and (x, y) in destination ones: (10, 20, 50, 60) names 40
// x 40 source pixels, whatever x and y are.
void ZENCALL BlendSurface15(void* source, void* dest, int32_t x, int32_t y, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t mode) {
  surface(PixelFormat::Rgb555, source, dest, x, y, left, top, right, bottom, mode);
}
void ZENCALL BlendSurface16(void* source, void* dest, int32_t x, int32_t y, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t mode) {
  surface(PixelFormat::Rgb565, source, dest, x, y, left, top, right, bottom, mode);
}
void ZENCALL BlendSurface24(void* source, void* dest, int32_t x, int32_t y, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t mode) {
  surface(PixelFormat::Rgb888, source, dest, x, y, left, top, right, bottom, mode);
}
void ZENCALL BlendSurface32(void* source, void* dest, int32_t x, int32_t y, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t mode) {
  surface(PixelFormat::Rgbx8888, source, dest, x, y, left, top, right, bottom, mode);
}

}  // extern "C"
