// The font that DDQuickLabel asks for: the host's point sizes and weights.
#pragma once

#include <cstdint>

#include "zenkrn.h"

namespace zenkrn::display {

// round(-size * 1.34), halves to even (size 12 -> -16).
int32_t quick_label_font_height(int32_t size);

// 768 for bold (flag 1), else 512: the host's own scale, not GDI's 700/400.
int32_t quick_label_weight(int32_t bold_flag);

// The whole font description: height and weight as above, italic and
// underline as given, quality 1, everything else 0; the face name is cut to
// 31 characters and always terminated (null: no name).
TLabelFont quick_label_font(const char* face_name, int32_t size, uint8_t italic, int32_t bold_flag,
                            uint8_t underline);

}  // namespace zenkrn::display
