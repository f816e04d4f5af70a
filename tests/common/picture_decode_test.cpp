// Our Windows bitmap reader: round trips, padding, top-down rows, and cut
// or hostile files refused without reading past the end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "picture_files.h"
#include "platform/picture.h"

namespace {

// Builds small bitmap files in memory and checks what platform::decode_bmp makes of them. Plain
// 24-bit files come from zentest::bmp24_file, with_header patches such a file into a variant, and
// the palette file is laid out field by field. Good files are compared pixel by pixel with the
// test picture; bad ones only have to return false.
TEST(BmpDecode, ReadsWhatWasWritten) {
  for (auto [w, h] : {std::pair{1, 1}, {7, 5}, {64, 3}}) {
    const auto pixels = zentest::test_picture(w, h);
    const std::string file = zentest::bmp24_file(w, h, pixels);
    platform::Picture p;
    ASSERT_TRUE(platform::decode_bmp(file.data(), file.size(), p)) << w;
    EXPECT_EQ(p.width, w);
    EXPECT_EQ(p.height, h);
    EXPECT_EQ(p.pixels, pixels);
    platform::Picture q;
    ASSERT_TRUE(platform::decode_picture(file.data(), file.size(), q));
    EXPECT_EQ(q.pixels, pixels);
  }
}

// A 2 x 2 picture of another kind, patched into a 24-bit file's header.
std::string with_header(int32_t height, uint16_t bpp, uint32_t compression) {
  std::string f = zentest::bmp24_file(2, 2, zentest::test_picture(2, 2));
  // Offsets count from the start of the file, whose file header takes 14 bytes: height is 8 bytes
  // into the info header (22), the bit count 14 (28) and compression 16 (30).
  std::memcpy(&f[22], &height, 4);
  std::memcpy(&f[28], &bpp, 2);
  std::memcpy(&f[30], &compression, 4);
  return f;
}

TEST(BmpDecode, TopDownRowsAndPalettes) {
  const std::string f = with_header(-2, 24, 0);
  platform::Picture p;
  ASSERT_TRUE(platform::decode_bmp(f.data(), f.size(), p));
  // A positive height stores the bottom row first, so the first row in the file is the picture's y
  // = 1.
  EXPECT_EQ(p.at(0, 0), zentest::test_colour_at(0, 1));  // rows now read in file order

  // 8 bits with a two-colour table: indexes 0 and 1.
  std::string pal = "BM";
  pal.resize(14 + 40 + 8 + 8, '\0');
  const uint32_t offset = 14 + 40 + 8, header = 40, width = 2, height = 2, colours = 2;
  const uint16_t planes = 1, bpp = 8;
  std::memcpy(&pal[10], &offset, 4);
  std::memcpy(&pal[14], &header, 4);
  std::memcpy(&pal[18], &width, 4);
  std::memcpy(&pal[22], &height, 4);
  std::memcpy(&pal[26], &planes, 2);
  std::memcpy(&pal[28], &bpp, 2);
  std::memcpy(&pal[46], &colours, 4);
  // Entries are blue, green, red and a spare byte, so 0x30, 0x20, 0x10 reads as 0x102030.
  const unsigned char table[8] = {0x30, 0x20, 0x10, 0, 0xFF, 0xEE, 0xDD, 0};
  std::memcpy(&pal[54], table, 8);
  pal[62] = 1;  // bottom row: 1, 0; top row: 0, 0
  ASSERT_TRUE(platform::decode_bmp(pal.data(), pal.size(), p));
  EXPECT_EQ(p.at(0, 1), 0xDDEEFFu);
  EXPECT_EQ(p.at(1, 1), 0x102030u);
  EXPECT_EQ(p.at(0, 0), 0x102030u);
}

TEST(BmpDecode, RefusesCutAndHostileFiles) {
  const std::string good = zentest::bmp24_file(7, 5, zentest::test_picture(7, 5));
  platform::Picture p;
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(platform::decode_bmp(good.data(), n, p)) << n;
  // A height of 1 << 30 with 8-byte rows needs 2^33 bytes, which would wrap to 0 in 32 bits.
  for (const std::string& f : {with_header(2, 24, 1), with_header(2, 12, 0), with_header(0, 24, 0),
                               with_header(1 << 30, 24, 0), std::string("PNG not a bitmap at all..........")})
    EXPECT_FALSE(platform::decode_bmp(f.data(), f.size(), p));
  EXPECT_FALSE(platform::decode_bmp(nullptr, 100, p));
}

}  // namespace
