#include "display/label_font.h"

#include <cmath>

namespace zenkrn::display {

int32_t quick_label_font_height(int32_t size) {
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<int32_t>(std::nearbyint(-static_cast<double>(size) * 1.34));
}

int32_t quick_label_weight(int32_t bold_flag) { return bold_flag == 1 ? 768 : 512; }

}  // namespace zenkrn::display
