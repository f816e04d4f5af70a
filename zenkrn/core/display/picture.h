// A decoded picture in memory, 32 bits per pixel (bytes blue, green, red,
// unused), top row first. The built-in loader cuts and scales these itself;
// the imaging kit does the same work on its own bitmaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/load_plan.h"

namespace zenkrn::display {

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // width * height, row after row

  uint32_t at(int32_t x, int32_t y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The part (x, y, width, height), which must lie inside the picture.
Picture cut_out(const Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height);
// Nearest pixel ("resize").
Picture resize(const Picture& picture, int32_t width, int32_t height);
// Bilinear mix of the four nearest pixels ("resample").
Picture resample(const Picture& picture, int32_t width, int32_t height);

// Carries out a plan made by plan_load for this picture.
Picture apply_plan(const Picture& picture, const LoadPlan& plan);

}  // namespace zenkrn::display
