/*
 * Decides what a load does with a decoded picture, without touching pixels. A missing size keeps
 * the picture, a non-zero source position cuts a part out, and otherwise the request is fitted and
 * scaled. The result's size replaces the request in params, so planning again with the same params
 * starts from that size.
 */
#include "display/load_plan.h"

#include <algorithm>
#include <cmath>

namespace zenkrn::display {
namespace {

LoadPlan refused() {
  LoadPlan plan;
  plan.action = LoadPlan::kRefuse;
  return plan;
}

}  // namespace

int32_t load_byte_count(int32_t item_size) { return std::max(item_size, kMinimumLoadBytes); }

int64_t round_half_even(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  int64_t result = static_cast<int64_t>(floor);
  // 2.5 has floor 2, which is even, and stays 2; 3.5 has floor 3 and becomes 4. It also holds
  // below zero: -2.5 has floor -3 and becomes -2.
  if (fraction > 0.5 || (fraction == 0.5 && (result & 1) != 0)) ++result;
  return result;
}

LoadPlan plan_load(TBitmapLoadParams& params, int32_t picture_width, int32_t picture_height) {
  LoadPlan plan;
  const int32_t w = params.width, h = params.height;
  if (w == 0 || h == 0 || picture_width <= 0 || picture_height <= 0) {
    plan.width = picture_width;
    plan.height = picture_height;
  } else if (params.source_x != 0 || params.source_y != 0) {
    const int32_t x = params.source_x, y = params.source_y;
    if (x < 0 || y < 0 || w < 1 || h < 1 || int64_t{x} + w > picture_width || int64_t{y} + h > picture_height)
      return refused();
    plan = {LoadPlan::kCutOut, x, y, w, h, 0};
  } else {
    int64_t width = w, height = h;
    if (params.flags & 1) {
      if ((params.flags & 2) && w >= picture_width && h >= picture_height) {
        params.resize_method = -1;
        width = picture_width;
        height = picture_height;
      } else if (params.resize_method != -1) {
        // The smaller factor keeps the proportions inside the requested box: an 800 by 600 picture
        // in 400 by 400 has factors 0.5 and 0.67 and becomes 400 by 300.
        const double factor = std::min(double(w) / picture_width, double(h) / picture_height);
        width = round_half_even(picture_width * factor);
        height = round_half_even(picture_height * factor);
        // A very flat picture must not round down to nothing.
        if (factor > 0) {
          width = std::max<int64_t>(width, 1);
          height = std::max<int64_t>(height, 1);
        }
      }
    }
    // Methods other than 0 and 1, including the -1 set above, leave the picture unscaled, so the
    // side limit below is not applied to them.
    const bool scales = params.resize_method == 0 || params.resize_method == 1;
    if (!scales) {
      // Not scaled: the result is the picture, and its size is what the caller learns.
      width = picture_width;
      height = picture_height;
    } else if (width < 1 || height < 1 || width > kMaximumSide || height > kMaximumSide) {
      return refused();
    }
    plan.action = scales ? LoadPlan::kResize : LoadPlan::kNatural;
    plan.width = static_cast<int32_t>(width);
    plan.height = static_cast<int32_t>(height);
    plan.method = params.resize_method;
  }
  params.width = plan.width;
  params.height = plan.height;
  return plan;
}

}  // namespace zenkrn::display
