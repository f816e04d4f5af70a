/*
 * Computes a blend level from a blit mode and applies it to a rectangle by handing bands of rows
 * to blend_blt. Checks on level, size and coordinates all come before the first lock, so a refused
 * call touches neither surface. Within a band the source is locked first and unlocked last.
 */
#include "blend/blend_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zenkrn::blend {
namespace {

constexpr int64_t kBandRows = 10;

bool fits32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace

int32_t level_from_mode(int32_t mode) {
  // Truncation goes toward zero: mode 99 gives -0.64, which becomes -0.0, is not below 0.0 and so
  // ends as level 0.
  const double level = std::trunc((static_cast<double>(mode) - 100.0) * 0.64);
  // Anything outside 0..63 only has to stay outside; keep it in int range.
  if (level < 0.0) return -1;
  if (level > 63.0) return 64;
  return static_cast<int32_t>(level);
}

void blend_surface(PixelFormat format, LockableSurface& source, LockableSurface& dest, int32_t x,
                   int32_t y, const SurfaceRect& source_rect, int32_t mode) {
  const int32_t level = level_from_mode(mode);
  if (!is_level(level)) return;
  const int64_t width = int64_t{source_rect.right} - source_rect.left;
  const int64_t height = int64_t{source_rect.bottom} - source_rect.top;
  if (width <= 0 || height <= 0) return;
  // Rectangles that would not fit the surfaces' own coordinates are refused whole.
  if (!fits32(width) || !fits32(height) || !fits32(int64_t{x} + width) || !fits32(int64_t{y} + height))
    return;

  for (int64_t done = 0; done < height; done += kBandRows) {
    const int64_t rows = std::min(kBandRows, height - done);
    // The sums are 64-bit, and the casts lose nothing because both rectangles' far edges are known
    // to fit. Height 25 gives bands of 10, 10 and 5 rows.
    const SurfaceRect from{source_rect.left, static_cast<int32_t>(source_rect.top + done), source_rect.right,
                           static_cast<int32_t>(source_rect.top + done + rows)};
    const SurfaceRect to{x, static_cast<int32_t>(y + done), static_cast<int32_t>(x + width),
                         static_cast<int32_t>(y + done + rows)};
    SurfaceLock src, dst;
    if (!source.lock(from, true, src)) continue;
    if (dest.lock(to, false, dst)) {
      blend_blt(format, level, dst.bits, src.bits, static_cast<int32_t>(width), static_cast<int32_t>(rows),
                dst.pitch, src.pitch);
      dest.unlock(dst);
    }
    source.unlock(src);
  }
}

}  // namespace zenkrn::blend
