// The blend exports against the mixing rule applied pixel by pixel
// (zenkrn::blend::reference): every level, every pixel format, odd widths,
// misaligned rows, padding inside the pitch.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "blend/blend.h"
#include "zenkrn.h"

namespace {

using zenkrn::blend::PixelFormat;
namespace reference = zenkrn::blend::reference;

using RectFn = void (*)(PixelFormat, int32_t, uint8_t*, int32_t, int32_t, int32_t, uint32_t);
using BltFn = void (*)(PixelFormat, int32_t, uint8_t*, const uint8_t*, int32_t, int32_t, int32_t, int32_t);

// Gives the four per-format rectangle exports the single RectFn shape, so a test can loop over
// formats and can swap the exports for the reference. The format picks the function; everything
// else is passed through unchanged. A new PixelFormat needs a case here and in export_blt, or the
// tests would call nothing for it.
void export_rect(PixelFormat f, int32_t level, uint8_t* bits, int32_t w, int32_t h, int32_t pitch,
                 uint32_t colour) {
  switch (f) {
    case PixelFormat::Rgb555: return BlendRect15(level, bits, w, h, pitch, colour);
    case PixelFormat::Rgb565: return BlendRect16(level, bits, w, h, pitch, colour);
    case PixelFormat::Rgb888: return BlendRect24(level, bits, w, h, pitch, colour);
    case PixelFormat::Rgbx8888: return BlendRect32(level, bits, w, h, pitch, colour);
  }
}

void export_blt(PixelFormat f, int32_t level, uint8_t* dest, const uint8_t* source, int32_t w, int32_t h,
                int32_t dest_pitch, int32_t source_pitch) {
  switch (f) {
    case PixelFormat::Rgb555: return BlendBlt15(level, dest, source, w, h, dest_pitch, source_pitch);
    case PixelFormat::Rgb565: return BlendBlt16(level, dest, source, w, h, dest_pitch, source_pitch);
    case PixelFormat::Rgb888: return BlendBlt24(level, dest, source, w, h, dest_pitch, source_pitch);
    case PixelFormat::Rgbx8888: return BlendBlt32(level, dest, source, w, h, dest_pitch, source_pitch);
  }
}

// One implementation under test. BlendExamples runs its worked examples once for each Impl, and
// name ends up in the test's full name.
struct Impl {
  const char* name;
  RectFn rect;
  BltFn blt;
};
// The reference goes through the worked examples too, because the sweeps further down take its
// output as the truth. Without these fixed numbers an error shared by the reference and the
// exports would go unseen.
const Impl kImpls[] = {{"reference", reference::blend_rect, reference::blend_blt},
                       {"exports", export_rect, export_blt}};

const PixelFormat kFormats[] = {PixelFormat::Rgb555, PixelFormat::Rgb565, PixelFormat::Rgb888,
                                PixelFormat::Rgbx8888};

std::string name_of(PixelFormat f) {
  switch (f) {
    case PixelFormat::Rgb555: return "15-bit";
    case PixelFormat::Rgb565: return "16-bit";
    case PixelFormat::Rgb888: return "24-bit";
    case PixelFormat::Rgbx8888: return "32-bit";
  }
  // Reached only by a value outside the four formats; it keeps a return on each path.
  return "?";
}

int bpp(PixelFormat f) { return zenkrn::blend::bytes_per_pixel(f); }

// Pixel memory with guard bytes before and after, rows padded to the pitch;
// everything starts out random so that any stray write shows.
struct Image {
  // Row 0 begins at an offset rather than at a stored pointer, so a copied Image points into its
  // own mem. The tests depend on this when they write Image want = im, got = im and then blend
  // into each copy separately.
  std::vector<uint8_t> mem;
  size_t start;
  int32_t width, height, pitch, row_bytes;

  uint8_t* bits() { return mem.data() + start; }
  // row_bytes / width is the number of bytes in a pixel. The product is taken first and the
  // division is exact: with 37 pixels of 3 bytes, row_bytes is 111 and x = 2 gives 222 / 37 = 6.
  // The width must not be 0. The ptrdiff_t casts widen before multiplying.
  uint8_t* pixel(int32_t x, int32_t y) { return bits() + ptrdiff_t{y} * pitch + ptrdiff_t{x} * row_bytes / width; }
};

// Room on both sides of the rows. The overlap test also needs it, since its source can start up to
// 5 bytes before the first row.
constexpr size_t kGuard = 19;

// Builds guard, misalignment, rows with padding, guard. For example, 5 pixels of 3 bytes with
// padding 2 give row_bytes 15 and pitch 17; with 3 rows and misalign 1, start is 20 and mem holds
// 20 + 51 + 19 = 90 bytes. The generator is taken by reference, so each image goes on from the
// last one's random bytes.
Image make_image(PixelFormat f, int32_t width, int32_t height, int32_t padding, size_t misalign, std::mt19937& rng) {
  Image im;
  im.width = width;
  im.height = height;
  im.row_bytes = width * bpp(f);
  im.pitch = im.row_bytes + padding;
  im.start = kGuard + misalign;
  im.mem.resize(im.start + size_t(im.pitch) * height + kGuard);
  for (auto& b : im.mem) b = static_cast<uint8_t>(rng());
  return im;
}

// Checks the bytes outside the rows (guards and padding) against the original.
void expect_only_rows_changed(const Image& before, const Image& after) {
  for (size_t i = 0; i < after.mem.size(); ++i) {
    // The two range checks come first, so i - after.start cannot wrap below zero when the
    // remainder is taken. That remainder is the position within the row, and from row_bytes up to
    // the pitch it is padding.
    const bool inside = i >= after.start && i < after.start + size_t(after.pitch) * after.height &&
                        (i - after.start) % after.pitch < size_t(after.row_bytes);
    if (!inside && before.mem[i] != after.mem[i]) {
      ADD_FAILURE() << "byte " << i << " outside the rows changed";
      // One report per image is enough; a stray row would otherwise log a failure for each of its
      // bytes.
      return;
    }
  }
}

// --- worked examples, through the reference and through the exports alike

class BlendExamples : public ::testing::TestWithParam<Impl> {};

TEST_P(BlendExamples, Rect15WhiteToBlackAtHalfClearsBit15) {
  // White with bit 15 clear and white with it set must end up the same. Each channel goes from 31
  // to 31 * 32 / 64 = 15.5, cut to 15, and three fifteens pack to 0x3DEF.
  for (uint16_t white : {0x7FFF, 0xFFFF}) {
    uint16_t px = white;
    GetParam().rect(PixelFormat::Rgb555, 32, reinterpret_cast<uint8_t*>(&px), 1, 1, 2, 0);
    EXPECT_EQ(px, 0x3DEF) << std::hex << white;
  }
}

TEST_P(BlendExamples, Rect15AtLevel63MovesOneStep) {
  // The level is the weight the destination keeps, out of 64. At 63 white against black gives 31 *
  // 63 / 64 = 30.5, cut to 30.
  uint16_t px = 0x7FFF;
  GetParam().rect(PixelFormat::Rgb555, 63, reinterpret_cast<uint8_t*>(&px), 1, 1, 2, 0);
  EXPECT_EQ(px, (30 << 10) | (30 << 5) | 30);
}

TEST_P(BlendExamples, RectAtLevel0WritesTheConvertedColour) {
  const uint32_t colour = 0x00F0A050;  // R 0x50, G 0xA0, B 0xF0
  // The pixels start with other values, and p15 with bit 15 set, so that an unwritten pixel or a
  // surviving bit 15 shows. The 5-bit channels become 10, 20 and 30, giving 0x2A9E in 5-5-5; green
  // keeps 6 bits in 5-6-5, so it is 40 there and the pixel is 0x551E.
  uint16_t p15 = 0x8000 | 0x1234, p16 = 0x1234;
  uint8_t p24[3] = {1, 2, 3}, p32[4] = {1, 2, 3, 0x77};
  GetParam().rect(PixelFormat::Rgb555, 0, reinterpret_cast<uint8_t*>(&p15), 1, 1, 2, colour);
  GetParam().rect(PixelFormat::Rgb565, 0, reinterpret_cast<uint8_t*>(&p16), 1, 1, 2, colour);
  GetParam().rect(PixelFormat::Rgb888, 0, p24, 1, 1, 3, colour);
  GetParam().rect(PixelFormat::Rgbx8888, 0, p32, 1, 1, 4, colour);
  EXPECT_EQ(p15, ((0x50 >> 3) << 10) | ((0xA0 >> 3) << 5) | (0xF0 >> 3));
  EXPECT_EQ(p16, ((0x50 >> 3) << 11) | ((0xA0 >> 2) << 5) | (0xF0 >> 3));
  // In memory the order is blue, green, red, the reverse of the colour argument's low-to-high
  // order. The fourth byte of a 32-bit pixel keeps its old 0x77.
  EXPECT_EQ(std::vector<uint8_t>(p24, p24 + 3), (std::vector<uint8_t>{0xF0, 0xA0, 0x50}));
  EXPECT_EQ(std::vector<uint8_t>(p32, p32 + 4), (std::vector<uint8_t>{0xF0, 0xA0, 0x50, 0x77}));
}

TEST_P(BlendExamples, Blt24AtHalfMeetsInTheMiddle) {
  const uint8_t src[3] = {200, 100, 0};
  // The outer channels move in opposite directions and the middle one has equal inputs, so swapped
  // operands or a drift between equal values would both show: (0 + 200) * 32 / 64 = 100.
  uint8_t dst[3] = {0, 100, 200};
  GetParam().blt(PixelFormat::Rgb888, 32, dst, src, 1, 1, 3, 3);
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 3), (std::vector<uint8_t>{100, 100, 100}));
}

TEST_P(BlendExamples, BltAtLevel0CopiesTheSourceColour) {
  const uint8_t src32[4] = {9, 8, 7, 6};
  uint8_t dst32[4] = {1, 2, 3, 4};
  GetParam().blt(PixelFormat::Rgbx8888, 0, dst32, src32, 1, 1, 4, 4);
  // Three bytes come from the source; the fourth stays the destination's 4 and does not become the
  // source's 6.
  EXPECT_EQ(std::vector<uint8_t>(dst32, dst32 + 4), (std::vector<uint8_t>{9, 8, 7, 4}));
  const uint16_t src16 = 0xBEEF;
  uint16_t d565 = 0x1234, d555 = 0x1234;
  GetParam().blt(PixelFormat::Rgb565, 0, reinterpret_cast<uint8_t*>(&d565), reinterpret_cast<const uint8_t*>(&src16),
                 1, 1, 2, 2);
  GetParam().blt(PixelFormat::Rgb555, 0, reinterpret_cast<uint8_t*>(&d555), reinterpret_cast<const uint8_t*>(&src16),
                 1, 1, 2, 2);
  EXPECT_EQ(d565, 0xBEEF);
  EXPECT_EQ(d555, 0xBEEF & 0x7FFF);  // bit 15 is written as 0 whatever the source holds
}

TEST_P(BlendExamples, Blt565AtHalfMixesEachChannel) {
  // Red rises from 0 towards 31 and green falls from 63 towards 0, so 15.5 and 31.5 are both cut
  // down, to 15 and 31. Blue is exact: (10 + 20) / 2 = 15. A carry from one channel into its
  // neighbour would change these numbers.
  const uint16_t src = (31 << 11) | (0 << 5) | 10, before = (0 << 11) | (63 << 5) | 20;
  uint16_t dst = before;
  GetParam().blt(PixelFormat::Rgb565, 32, reinterpret_cast<uint8_t*>(&dst), reinterpret_cast<const uint8_t*>(&src),
                 1, 1, 2, 2);
  EXPECT_EQ(dst, (15 << 11) | (31 << 5) | 15);
}

// The generator returns the Impl's name as the test suffix, so names in kImpls must be unique and
// usable in a gtest name.
INSTANTIATE_TEST_SUITE_P(Blend, BlendExamples, ::testing::ValuesIn(kImpls),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the exports against the reference

const int32_t kWidths[] = {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 23, 31, 33, 47, 48, 49, 67, 130};

// Takes the function as a parameter so that the exports and the core routine go through the same
// sweep. It covers 4 formats, 64 levels and 18 widths, 4608 images in all; the fixed seed lets a
// failure be repeated.
void rect_matches_the_rule_at_every_level(unsigned seed, RectFn rect) {
  std::mt19937 rng(seed);
  for (PixelFormat f : kFormats) {
    for (int32_t level = 0; level < 64; ++level) {
      for (int32_t width : kWidths) {
        const uint32_t colour = rng();  // the top byte must not matter
        Image im = make_image(f, width, 3, int32_t(rng() % 9), rng() % 4, rng);
        // Both copies start from the same random bytes, so comparing the whole of mem covers
        // pixels, padding and guards at once.
        Image want = im, got = im;
        reference::blend_rect(f, level, want.bits(), width, im.height, im.pitch, colour);
        rect(f, level, got.bits(), width, im.height, im.pitch, colour);
        ASSERT_EQ(got.mem, want.mem) << name_of(f) << " level " << level << " width " << width;
        // Compared with the untouched original, not with want: a stray write made by the reference
        // and the tested function alike would pass the equality above.
        expect_only_rows_changed(im, got);
      }
    }
  }
}

void blt_matches_the_rule_at_every_level(unsigned seed, BltFn blt) {
  std::mt19937 rng(seed);
  for (PixelFormat f : kFormats) {
    for (int32_t level = 0; level < 64; ++level) {
      for (int32_t width : kWidths) {
        // Source and destination draw their padding and misalignment separately, so their rows are
        // mostly out of step with each other.
        Image src = make_image(f, width, 3, int32_t(rng() % 7), rng() % 4, rng);
        Image im = make_image(f, width, 3, int32_t(rng() % 9), rng() % 4, rng);
        const Image src_before = src;
        Image want = im, got = im;
        reference::blend_blt(f, level, want.bits(), src.bits(), width, im.height, im.pitch, src.pitch);
        blt(f, level, got.bits(), src.bits(), width, im.height, im.pitch, src.pitch);
        ASSERT_EQ(got.mem, want.mem) << name_of(f) << " level " << level << " width " << width;
        expect_only_rows_changed(im, got);
        // A blend may only read its source, its padding and guards included.
        ASSERT_EQ(src.mem, src_before.mem);
      }
    }
  }
}

TEST(BlendRule, RectMatchesTheRuleAtEveryLevel) { rect_matches_the_rule_at_every_level(11, export_rect); }
TEST(BlendRule, BltMatchesTheRuleAtEveryLevel) { blt_matches_the_rule_at_every_level(12, export_blt); }

// A processor without SSE2 gets the plain path, with the same results.
TEST(BlendRule, WithoutSse2ThePlainPathMatchesTheRule) {
  // The switch is shared state, returned by reference. It is saved and put back so later tests run
  // on the usual path; a failed ASSERT in the two helpers only leaves the helper, so the restoring
  // line is still reached.
  const bool had = zenkrn::blend::sse2_in_use();
  zenkrn::blend::sse2_in_use() = false;
  // The core routines themselves: on win32 the exports live in the DLL,
  // which has its own copy of the switch.
  rect_matches_the_rule_at_every_level(21, zenkrn::blend::blend_rect);
  blt_matches_the_rule_at_every_level(22, zenkrn::blend::blend_blt);
  zenkrn::blend::sse2_in_use() = had;
}

// Every pair of channel values (destination, source) in every channel at
// every level: one row holds all pairs, channels permuted so that no two
// channels see the same pairs side by side.
TEST(BlendRule, BltEveryChannelPairAtEveryLevel) {
  std::mt19937 rng(13);
  for (PixelFormat f : kFormats) {
    const bool wide = bpp(f) >= 3;
    // 256 * 256 pairs for 8-bit channels, 64 * 64 for the 6-bit green of 5-6-5. The 5-bit channels
    // need only 1024 pairs and go through them four times.
    const int32_t n = wide ? 65536 : 4096;
    std::vector<uint8_t> src(size_t(n) * bpp(f)), dst(src.size());
    for (int32_t i = 0; i < n; ++i) {
      // The two bytes of i are the pair. For i = 0x1234 the destination bytes are 0x34, 0x12, 0x6E
      // and the source bytes 0x12, 0x34, 0xB7. XOR with a constant only reorders the values, so
      // the third channel still meets each pair once.
      const unsigned lo = i & 0xFF, hi = unsigned(i) >> 8;
      if (wide) {
        uint8_t* d = &dst[size_t(i) * bpp(f)];
        uint8_t* s = &src[size_t(i) * bpp(f)];
        d[0] = uint8_t(lo), s[0] = uint8_t(hi);
        d[1] = uint8_t(hi), s[1] = uint8_t(lo);
        d[2] = uint8_t(lo ^ 0x5A), s[2] = uint8_t(hi ^ 0xA5);
        if (bpp(f) == 4) d[3] = uint8_t(rng()), s[3] = uint8_t(rng());
      } else {
        // 5-bit pairs from i's low and high 5 and 6 bits; green 6-bit in 5-6-5.
        const unsigned a = i & 31, b = (i >> 5) & 31, g6a = i & 63, g6b = (i >> 6) & 63;
        const bool is565 = f == PixelFormat::Rgb565;
        // Bit 15 is random on both sides in 5-5-5, since neither value may reach the result. In
        // 5-6-5 that bit belongs to red.
        const unsigned top = is565 ? 0 : (rng() & 1) << 15;
        const unsigned d = is565 ? (b << 11) | (g6a << 5) | a : top | (b << 10) | (a << 5) | (b ^ 21);
        const unsigned s = is565 ? (a << 11) | (g6b << 5) | b : ((rng() & 1) << 15) | (a << 10) | (b << 5) | (a ^ 10);
        // Low byte first, the order in which the 16-bit pixels lie in memory.
        dst[2 * i] = uint8_t(d), dst[2 * i + 1] = uint8_t(d >> 8);
        src[2 * i] = uint8_t(s), src[2 * i + 1] = uint8_t(s >> 8);
      }
    }
    for (int32_t level = 0; level < 64; ++level) {
      std::vector<uint8_t> want = dst, got = dst;
      // One row without padding, so the pitch is exactly the row's bytes.
      reference::blend_blt(f, level, want.data(), src.data(), n, 1, n * bpp(f), n * bpp(f));
      export_blt(f, level, got.data(), src.data(), n, 1, n * bpp(f), n * bpp(f));
      ASSERT_EQ(got, want) << name_of(f) << " level " << level;
    }
  }
}

// Every destination channel value against every colour channel value.
TEST(BlendRule, RectEveryChannelValueAgainstEveryColourAtEveryLevel) {
  std::mt19937 rng(14);
  for (PixelFormat f : kFormats) {
    // 256 pixels show each 8-bit value, 64 show each 6-bit green; 5-bit channels meet each value
    // twice.
    const int32_t n = bpp(f) >= 3 ? 256 : 64;
    std::vector<uint8_t> row(size_t(n) * bpp(f));
    for (int32_t i = 0; i < n; ++i) {
      uint8_t* p = &row[size_t(i) * bpp(f)];
      if (bpp(f) >= 3) {
        // 7 is odd, so i * 7 cut to 8 bits still takes each value once, in another order than the
        // first two channels.
        p[0] = uint8_t(i), p[1] = uint8_t(255 - i), p[2] = uint8_t(i * 7);
        if (bpp(f) == 4) p[3] = uint8_t(rng());
      } else {
        const unsigned v = f == PixelFormat::Rgb565 ? ((i & 31) << 11) | (i << 5) | ((i * 7) & 31)
                                                    : ((rng() & 1) << 15) | ((i & 31) << 10) | (((i >> 1) ^ i) & 31) << 5 | ((i * 7) & 31);
        p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
      }
    }
    for (uint32_t c = 0; c < 256; ++c) {
      // As c runs, each colour channel takes all 256 values, but the three differ: c = 0x10 gives
      // 0x2CEF10.
      const uint32_t colour = c | ((255 - c) << 8) | ((c ^ 0x3C) << 16);
      for (int32_t level = 0; level < 64; ++level) {
        std::vector<uint8_t> want = row, got = row;
        reference::blend_rect(f, level, want.data(), n, 1, n * bpp(f), colour);
        export_rect(f, level, got.data(), n, 1, n * bpp(f), colour);
        ASSERT_EQ(got, want) << name_of(f) << " level " << level << " colour " << colour;
      }
    }
  }
}

TEST(BlendRule, FourthByteAndBit15) {
  std::mt19937 rng(15);
  for (int32_t level = 0; level < 64; ++level) {
    Image src32 = make_image(PixelFormat::Rgbx8888, 37, 2, 4, 0, rng);
    Image im32 = make_image(PixelFormat::Rgbx8888, 37, 2, 4, 0, rng);
    // Two copies of one image, so that each call is judged against the same original pixels and
    // not against the other call's result.
    Image blt32 = im32, rect32 = im32;
    export_blt(PixelFormat::Rgbx8888, level, blt32.bits(), src32.bits(), 37, 2, im32.pitch, src32.pitch);
    // The colour's top byte is set as well, so it would show if it leaked into the fourth byte, or
    // into bit 15 in the 5-5-5 call below.
    export_rect(PixelFormat::Rgbx8888, level, rect32.bits(), 37, 2, im32.pitch, 0xFFFFFFFF);
    Image src15 = make_image(PixelFormat::Rgb555, 37, 2, 2, 0, rng);
    Image im15 = make_image(PixelFormat::Rgb555, 37, 2, 2, 0, rng);
    Image blt15 = im15, rect15 = im15;
    export_blt(PixelFormat::Rgb555, level, blt15.bits(), src15.bits(), 37, 2, im15.pitch, src15.pitch);
    export_rect(PixelFormat::Rgb555, level, rect15.bits(), 37, 2, im15.pitch, 0xFFFFFFFF);
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 37; ++x) {
        ASSERT_EQ(blt32.pixel(x, y)[3], im32.pixel(x, y)[3]) << level;
        ASSERT_EQ(rect32.pixel(x, y)[3], im32.pixel(x, y)[3]) << level;
        // Byte 1 is the high half of a 16-bit pixel and 0x80 in it is bit 15. The original had
        // this bit at random, so it must be cleared, not kept.
        ASSERT_EQ(blt15.pixel(x, y)[1] & 0x80, 0) << level;
        ASSERT_EQ(rect15.pixel(x, y)[1] & 0x80, 0) << level;
      }
    }
  }
}

TEST(BlendRule, LevelsOutsideTheRangeChangeNothing) {
  std::mt19937 rng(16);
  for (PixelFormat f : kFormats) {
    // 64 is the first level past the range. 256 and -64 have zero low six bits, so a check that
    // masked the level would take them for level 0 and overwrite the picture.
    for (int32_t level : {64, 65, 100, 255, 256, -1, -64, INT_MIN, INT_MAX}) {
      Image src = make_image(f, 21, 4, 3, 1, rng);
      Image im = make_image(f, 21, 4, 3, 2, rng);
      Image got = im;
      export_rect(f, level, got.bits(), 21, 4, im.pitch, 0x123456);
      export_blt(f, level, got.bits(), src.bits(), 21, 4, im.pitch, src.pitch);
      EXPECT_EQ(got.mem, im.mem) << name_of(f) << " level " << level;
    }
  }
}

TEST(BlendRule, EmptySizesAndMissingMemoryDoNothing) {
  std::mt19937 rng(17);
  for (PixelFormat f : kFormats) {
    Image src = make_image(f, 4, 4, 0, 0, rng);
    Image im = make_image(f, 4, 4, 0, 0, rng);
    Image got = im;
    const int32_t p = im.pitch;
    // With both sizes INT_MIN the product is positive, so each size has to be tested on its own
    // rather than through the area.
    const std::pair<int32_t, int32_t> sizes[] = {{0, 4}, {4, 0}, {-1, 4}, {4, -1}, {INT_MIN, INT_MIN}};
    for (auto [w, h] : sizes) {
      export_rect(f, 10, got.bits(), w, h, p, 0);
      export_blt(f, 10, got.bits(), src.bits(), w, h, p, p);
    }
    // Here the sizes and the level are valid, so the null pointer alone must stop the call.
    export_rect(f, 10, nullptr, 4, 4, p, 0);
    export_blt(f, 10, nullptr, src.bits(), 4, 4, p, p);
    export_blt(f, 10, got.bits(), nullptr, 4, 4, p, p);
    EXPECT_EQ(got.mem, im.mem) << name_of(f);
  }
}

// A negative pitch walks a bottom-up picture; the rows are still taken in
// call order and padding stays untouched.
TEST(BlendRule, NegativePitchesMatchTheRule) {
  std::mt19937 rng(18);
  for (PixelFormat f : kFormats) {
    for (int32_t level : {0, 1, 31, 63}) {
      Image src = make_image(f, 29, 5, 3, 1, rng);
      Image im = make_image(f, 29, 5, 5, 3, rng);
      Image want = im, got = im;
      // Start of the last of the five rows. With the pitch negated the walk goes from row 4 up to
      // row 0 and stays inside the image.
      uint8_t* src_last = src.pixel(0, 4);
      reference::blend_blt(f, level, want.pixel(0, 4), src_last, 29, 5, -im.pitch, -src.pitch);
      export_blt(f, level, got.pixel(0, 4), src_last, 29, 5, -im.pitch, -src.pitch);
      ASSERT_EQ(got.mem, want.mem) << name_of(f) << " level " << level;
      // The rectangle is blended over the result of the blt. Both copies are equal at this point,
      // as the ASSERT above has stopped the test otherwise.
      reference::blend_rect(f, level, want.pixel(0, 4), 29, 5, -im.pitch, 0xABCDEF);
      export_rect(f, level, got.pixel(0, 4), 29, 5, -im.pitch, 0xABCDEF);
      ASSERT_EQ(got.mem, want.mem) << name_of(f) << " level " << level;
      expect_only_rows_changed(im, got);
    }
  }
}

// When source and destination share memory, only the pixel order defines
// the result: rows top to bottom, pixels left to right, each pixel read
// before it is written.
TEST(BlendRule, OverlappingSourceAndDestinationFollowThePixelOrder) {
  // A source one pixel behind the destination smears the first pixel along
  // the row when copied left to right.
  std::vector<uint16_t> row = {100, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  // At level 0 each pixel is a plain copy, so the 100 written to row[1] is what the next step
  // reads. Loading several pixels at once would instead give 100, 100, 1, 2 and so on.
  BlendBlt16(0, &row[1], &row[0], 18, 1, 36, 36);
  EXPECT_EQ(row, std::vector<uint16_t>(19, 100));

  std::mt19937 rng(19);
  for (PixelFormat f : kFormats) {
    for (int32_t level : {0, 5, 32, 63}) {
      // Shifts in bytes: whole pixels behind and ahead, and odd amounts at which a source pixel
      // straddles two destination pixels.
      for (int32_t shift : {-1 - bpp(f), -bpp(f), -1, 0, 1, bpp(f), 3 * bpp(f) + 1}) {
        // With 7 added to the source pitch the distance between the two grows by 7 bytes per row,
        // so one call meets several overlaps.
        for (int32_t pitch_delta : {0, 7}) {
          // Four rows are made but three are blended. The source can run 13 + 7 + 14 = 34 bytes
          // past the third row, which the spare row takes up.
          Image im = make_image(f, 40, 4, 12, 0, rng);
          Image want = im, got = im;
          const int32_t spitch = im.pitch + pitch_delta;
          // The source lies in the very copy being written, want for the reference and got for the
          // export; reading from im would remove the overlap.
          reference::blend_blt(f, level, want.bits(), want.bits() + shift + pitch_delta, 40, 3, im.pitch, spitch);
          export_blt(f, level, got.bits(), got.bits() + shift + pitch_delta, 40, 3, im.pitch, spitch);
          ASSERT_EQ(got.mem, want.mem) << name_of(f) << " level " << level << " shift " << shift;
        }
      }
    }
  }
}

}  // namespace
