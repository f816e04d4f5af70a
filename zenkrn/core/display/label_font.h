// The font that DDQuickLabel asks for: the host's point sizes and weights.
#pragma once

#include <cstdint>

namespace zenkrn::display {

// round(-size * 1.34), halves to even (size 12 -> -16).
int32_t quick_label_font_height(int32_t size);

// 768 for bold (flag 1), else 512: the host's own scale, not GDI's 700/400.
int32_t quick_label_weight(int32_t bold_flag);

}  // namespace zenkrn::display
