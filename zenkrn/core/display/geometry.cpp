/*
 * Clamps, joins, compares and clips display rectangles. Only clip_blit changes its arguments; the
 * others return a value.
 */
#include "display/geometry.h"

#include <algorithm>
#include <cstdint>

namespace zenkrn::display {

bool is_empty(const TZenRect& r) {
  // In 64 bits: a wild rectangle must not overflow into "empty" or out of it.
  return int64_t{r.right} - r.left + int64_t{r.bottom} - r.top == 0;
}

TZenRect clamp_to_surface(const TZenRect& r, int32_t width, int32_t height) {
  TZenRect out = r;
  if (out.left < 0) out.left = 0;
  if (out.top < 0) out.top = 0;
  if (out.right > width) out.right = width;
  if (out.bottom > height) out.bottom = height;
  return out;
}

TZenRect combine(const TZenRect& a, const TZenRect& b) {
  // An empty rectangle must not enter the min and max: (0,0,0,0) would drag the union to the
  // origin.
  if (is_empty(a)) return b;
  if (is_empty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

bool equal(const TZenRect& a, const TZenRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool clip_blit(const TZenRect& clip, TZenRect& dest, TZenRect& source) {
  const TZenRect cut{std::max(dest.left, clip.left), std::max(dest.top, clip.top),
                     std::min(dest.right, clip.right), std::min(dest.bottom, clip.bottom)};
  if (cut.left >= cut.right || cut.top >= cut.bottom) return false;
  // Edges move one source pixel per destination pixel, without scaling. If dest.left is -5 and the
  // clip starts at 0, source.left grows by 5. dest is replaced last because these differences need
  // its old edges.
  source.left += cut.left - dest.left;
  source.top += cut.top - dest.top;
  source.right += cut.right - dest.right;
  source.bottom += cut.bottom - dest.bottom;
  dest = cut;
  return true;
}

}  // namespace zenkrn::display
