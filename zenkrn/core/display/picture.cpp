/*
 * Produces new pictures from decoded ones by copying a part or by scaling, as a LoadPlan directs.
 * apply_plan picks the routine; each routine fills a fresh picture and leaves its input unchanged.
 * The loops do not check sizes themselves and rely on the limits plan_load has enforced.
 */
#include "display/picture.h"

#include <algorithm>

namespace zenkrn::display {
namespace {

Picture blank(int32_t width, int32_t height) {
  Picture out;
  out.width = width;
  out.height = height;
  out.pixels.resize(size_t(width) * size_t(height));
  return out;
}

// The source coordinate of a destination pixel's centre, in 1/65536 steps.
int64_t centre(int32_t i, int32_t from, int32_t to) {
  // Halving 4 pixels to 2 puts the first centre at 32768, midway between pixels 0 and 1. Enlarging
  // 2 to 4 gives -16384 for the first, which is why the callers clamp.
  return ((2 * int64_t{i} + 1) * from * 65536) / (2 * int64_t{to}) - 32768;
}

}  // namespace

Picture cut_out(const Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height) {
  Picture out = blank(width, height);
  for (int32_t row = 0; row < height; ++row) {
    const uint32_t* from = &picture.pixels[size_t(y + row) * size_t(picture.width) + size_t(x)];
    std::copy(from, from + width, &out.pixels[size_t(row) * size_t(width)]);
  }
  return out;
}

Picture resize(const Picture& picture, int32_t width, int32_t height) {
  Picture out = blank(width, height);
  for (int32_t row = 0; row < height; ++row) {
    // The division rounds down, so the result stays below picture.height. Two rows enlarged to
    // four are read as 0, 0, 1, 1.
    const int32_t sy = static_cast<int32_t>(int64_t{row} * picture.height / height);
    for (int32_t col = 0; col < width; ++col) {
      const int32_t sx = static_cast<int32_t>(int64_t{col} * picture.width / width);
      out.pixels[size_t(row) * size_t(width) + size_t(col)] = picture.at(sx, sy);
    }
  }
  return out;
}

Picture resample(const Picture& picture, int32_t width, int32_t height) {
  Picture out = blank(width, height);
  const int64_t last_x = picture.width - 1, last_y = picture.height - 1;
  for (int32_t row = 0; row < height; ++row) {
    // The upper 16 bits hold the pixel index and the lower 16 the fraction. At the last row the
    // clamp leaves no fraction and y1 equals y0, so nothing past the edge is read.
    const int64_t fy = std::clamp<int64_t>(centre(row, picture.height, height), 0, last_y * 65536);
    const int32_t y0 = static_cast<int32_t>(fy >> 16), y1 = static_cast<int32_t>(std::min<int64_t>(y0 + 1, last_y));
    const uint32_t wy = static_cast<uint32_t>(fy & 0xFFFF) >> 8;  // 0..255
    for (int32_t col = 0; col < width; ++col) {
      const int64_t fx = std::clamp<int64_t>(centre(col, picture.width, width), 0, last_x * 65536);
      const int32_t x0 = static_cast<int32_t>(fx >> 16), x1 = static_cast<int32_t>(std::min<int64_t>(x0 + 1, last_x));
      const uint32_t wx = static_cast<uint32_t>(fx & 0xFFFF) >> 8;
      const uint32_t p00 = picture.at(x0, y0), p10 = picture.at(x1, y0), p01 = picture.at(x0, y1),
                     p11 = picture.at(x1, y1);
      uint32_t mixed = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t c00 = (p00 >> shift) & 0xFF, c10 = (p10 >> shift) & 0xFF, c01 = (p01 >> shift) & 0xFF,
                       c11 = (p11 >> shift) & 0xFF;
        const uint32_t top = c00 * (256 - wx) + c10 * wx, bottom = c01 * (256 - wx) + c11 * wx;
        // The two weight pairs each add up to 256, hence the shift by 16; 32768 rounds to nearest.
        // Mixing 0 and 255 with wx 128 and wy 0 gives 8388608, which shifts down to 128.
        const uint32_t c = (top * (256 - wy) + bottom * wy + 32768) >> 16;
        mixed |= std::min<uint32_t>(c, 255) << shift;
      }
      out.pixels[size_t(row) * size_t(width) + size_t(col)] = mixed;
    }
  }
  return out;
}

Picture apply_plan(const Picture& picture, const LoadPlan& plan) {
  switch (plan.action) {
    case LoadPlan::kCutOut: return cut_out(picture, plan.x, plan.y, plan.width, plan.height);
    case LoadPlan::kResize:
      if (plan.width == picture.width && plan.height == picture.height) return picture;
      return plan.method == 1 ? resample(picture, plan.width, plan.height) : resize(picture, plan.width, plan.height);
    // kRefuse also ends here and returns the picture, so a caller has to test for it beforehand.
    default: return picture;
  }
}

}  // namespace zenkrn::display
