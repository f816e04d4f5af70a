// The font DDQuickLabel builds from a point size and three flags.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "display/label_font.h"

namespace {

using namespace zenkrn::display;

TEST(QuickLabel, FontHeightAndWeight) {
  struct Case {
    int32_t size, height;
  } cases[] = {{12, -16}, {0, 0}, {10, -13}, {25, -34}, {50, -67}, {-3, 4}};
  for (const auto& c : cases) EXPECT_EQ(quick_label_font_height(c.size), c.height) << c.size;
  EXPECT_EQ(quick_label_weight(1), 768);
  EXPECT_EQ(quick_label_weight(0), 512);
  EXPECT_EQ(quick_label_weight(2), 512);
}

TEST(QuickLabel, FontDescription) {
  const TLabelFont f = quick_label_font("Arial", 12, 1, 1, 0);
  EXPECT_EQ(f.height, -16);
  EXPECT_EQ(f.weight, 768);
  EXPECT_EQ(f.italic, 1);
  EXPECT_EQ(f.underline, 0);
  EXPECT_EQ(f.quality, 1);
  EXPECT_EQ(f.width + f.escapement + f.orientation, 0);
  EXPECT_EQ(f.strike_out + f.char_set + f.out_precision + f.clip_precision + f.pitch_and_family, 0);
  EXPECT_STREQ(f.face_name, "Arial");

  // A name too long for the record is cut and stays terminated; none is empty.
  const std::string long_name(40, 'x');
  EXPECT_EQ(std::string(quick_label_font(long_name.c_str(), 8, 0, 0, 1).face_name), long_name.substr(0, 31));
  const TLabelFont unnamed = quick_label_font(nullptr, 8, 0, 0, 1);
  EXPECT_STREQ(unnamed.face_name, "");
  EXPECT_EQ(unnamed.underline, 1);
  EXPECT_EQ(unnamed.weight, 512);
}

// The record crosses the library's border: the host lays it out this way.
TEST(LabelStyle, Layout) {
  EXPECT_EQ(sizeof(TLabelFont), 60u);
  EXPECT_EQ(offsetof(TLabelFont, italic), 20u);
  EXPECT_EQ(offsetof(TLabelFont, face_name), 28u);
  EXPECT_EQ(sizeof(TLabelStyle), 72u);
  EXPECT_EQ(offsetof(TLabelStyle, text_colour), 4u);
  EXPECT_EQ(offsetof(TLabelStyle, background_colour), 8u);
  EXPECT_EQ(offsetof(TLabelStyle, font), 12u);
}

}  // namespace
