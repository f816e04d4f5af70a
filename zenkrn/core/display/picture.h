// Cutting and scaling decoded pictures: the built-in loader does itself
// what the imaging kit does on its own bitmaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/load_plan.h"
#include "platform/picture.h"

namespace zenkrn::display {

using Picture = platform::Picture;

// The part (x, y, width, height), which must lie inside the picture.
Picture cut_out(const Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height);
// Nearest pixel ("resize").
Picture resize(const Picture& picture, int32_t width, int32_t height);
// Bilinear mix of the four nearest pixels ("resample").
Picture resample(const Picture& picture, int32_t width, int32_t height);

// Carries out a plan made by plan_load for this picture.
Picture apply_plan(const Picture& picture, const LoadPlan& plan);

}  // namespace zenkrn::display
