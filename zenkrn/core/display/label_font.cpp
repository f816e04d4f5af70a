/*
 * Fills a TLabelFont from a label's size and style flags.
 */
#include "display/label_font.h"

#include <cmath>
#include <cstring>

namespace zenkrn::display {

int32_t quick_label_font_height(int32_t size) {
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<int32_t>(std::nearbyint(-static_cast<double>(size) * 1.34));
}

int32_t quick_label_weight(int32_t bold_flag) { return bold_flag == 1 ? 768 : 512; }

TLabelFont quick_label_font(const char* face_name, int32_t size, uint8_t italic, int32_t bold_flag,
                            uint8_t underline) {
  TLabelFont f;
  // Clearing the structure first zeroes the fields not set below and supplies the face name's
  // terminator, since strncpy adds none when the name fills its 31 characters.
  std::memset(&f, 0, sizeof f);
  f.height = quick_label_font_height(size);
  f.weight = quick_label_weight(bold_flag);
  f.italic = italic;
  f.underline = underline;
  f.quality = 1;
  if (face_name) std::strncpy(f.face_name, face_name, sizeof f.face_name - 1);
  return f;
}

}  // namespace zenkrn::display
