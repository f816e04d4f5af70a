// What a bitmap load does with the decoded picture: cut a part out, scale
// it, or keep it as it is. The same rules hold for the imaging kit and for
// the built-in loader.
#pragma once

#include <cstdint>

#include "zenkrn.h"

namespace zenkrn::display {

// Items below this size are handed to the kit with this byte count.
constexpr int32_t kMinimumLoadBytes = 512;
int32_t load_byte_count(int32_t item_size);

// Largest side a loaded picture may get; bigger requests are refused.
constexpr int32_t kMaximumSide = 32767;

// Round to the nearest integer, halves to the even neighbour.
int64_t round_half_even(double value);

struct LoadPlan {
  enum Action {
    kRefuse,   // the request cannot be met (result 0)
    kNatural,  // the picture as it is
    kCutOut,   // copy (x, y, width, height) out of it
    kResize,   // scale to width x height (method 0) or resample (method 1)
  };
  Action action = kNatural;
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;  // the size of the result
  int32_t method = 0;             // kResize: 0 or 1
};

// The plan for a picture of picture_width x picture_height loaded with
// params. Writes back what the loader reports to the caller: the resize
// method -1 when the picture must not be enlarged and is not, and the size
// of the result (on kRefuse nothing is written).
LoadPlan plan_load(TBitmapLoadParams& params, int32_t picture_width, int32_t picture_height);

}  // namespace zenkrn::display
