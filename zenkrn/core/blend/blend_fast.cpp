// The blend routines proper. Each row is mixed eight 16-bit pixels or
// sixteen bytes at a time with SSE2 when the processor has it (checked at
// run time: the 32-bit build may meet processors without), the rest of the
// row, or all of it, one pixel at a time. All arithmetic is integer and follows the rule exactly:
//
// - 8-bit channels:            (L*d + (64-L)*n) >> 6
// - 5-/6-bit blit channels:    both sides are multiples of 8 (or 4) on the
//   8-bit scale, so the two truncations fold into one at the native width:
//                              (L*d + (64-L)*s) >> 6
// - 5-/6-bit rectangle channels keep the colour's full 8 bits:
//                              (8L*d + (64-L)*c) >> 9   (5-bit)
//                              (4L*d + (64-L)*c) >> 8   (6-bit)
//
// A blit computes s + ((L*(d-s)) >> 6) with an arithmetic shift, which is the
// same floor of the same sum and needs one multiplication instead of two.
#include <cstddef>
#include <cstring>

#include "blend/blend.h"

#if defined(__i386__) || defined(__x86_64__)
// Only the routines marked so may use SSE2; the rest of the file is built
// for the plain processor and is the path without it.
#include <emmintrin.h>
#define ZEN_BLEND_SSE2 1
#define SSE2_CODE __attribute__((target("sse2")))
#endif

namespace zenkrn::blend {
namespace {

// ---------------------------------------------------------------- parameters

struct Rect16Params {
  bool is565;
  int mul_r, mul_g, mul_b;  // L * 8 (5-bit) or L * 4 (6-bit green)
  int add_r, add_g, add_b;  // (64 - L) * colour channel (8-bit)
};

Rect16Params rect16_params(bool is565, int level, uint32_t colour) {
  const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  const int w = 64 - level;
  return {is565, level * 8, level * (is565 ? 4 : 8), level * 8, w * r, w * g, w * b};
}

// 24- and 32-bit rectangles: per byte of a pixel, the weight of the byte
// already there and the constant part (64 - L) * colour. The fourth byte of a
// 32-bit pixel gets weight 64 and nothing added, which keeps it as it is.
struct Rect8Params {
  int weight[4];
  int add[4];
};

Rect8Params rect8_params(int level, uint32_t colour) {
  const int w = 64 - level;
  const int b = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, r = colour & 0xFF;
  return {{level, level, level, 64}, {w * b, w * g, w * r, 0}};
}

// ------------------------------------------------------------ pixel by pixel

inline uint16_t load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline void store16(uint8_t* p, unsigned v) {
  const uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(p, &w, 2);
}

inline unsigned mix_blt(int level, unsigned d, unsigned s) {
  return (level * d + (64 - level) * s) >> 6;
}

inline unsigned rect16_pixel(const Rect16Params& k, unsigned d) {
  const unsigned g_mask = k.is565 ? 63 : 31;
  const unsigned g_shift = k.is565 ? 8 : 9;
  const unsigned r_shift = k.is565 ? 11 : 10;
  const unsigned b = ((d & 31) * k.mul_b + k.add_b) >> 9;
  const unsigned g = (((d >> 5) & g_mask) * k.mul_g + k.add_g) >> g_shift;
  const unsigned r = (((d >> r_shift) & 31) * k.mul_r + k.add_r) >> 9;
  return (r << r_shift) | (g << 5) | b;
}

inline unsigned blt16_pixel(bool is565, int level, unsigned d, unsigned s) {
  const unsigned g_mask = is565 ? 63 : 31;
  const unsigned r_shift = is565 ? 11 : 10;
  const unsigned b = mix_blt(level, d & 31, s & 31);
  const unsigned g = mix_blt(level, (d >> 5) & g_mask, (s >> 5) & g_mask);
  const unsigned r = mix_blt(level, (d >> r_shift) & 31, (s >> r_shift) & 31);
  return (r << r_shift) | (g << 5) | b;
}

void rect16_tail(uint8_t* row, size_t from, size_t width, const Rect16Params& k) {
  for (size_t x = from; x < width; ++x) store16(row + 2 * x, rect16_pixel(k, load16(row + 2 * x)));
}

void blt16_tail(uint8_t* d, const uint8_t* s, size_t from, size_t width, bool is565, int level) {
  for (size_t x = from; x < width; ++x)
    store16(d + 2 * x, blt16_pixel(is565, level, load16(d + 2 * x), load16(s + 2 * x)));
}

// 24-bit rows are plain byte streams with the channel repeating every three
// bytes; 32-bit rows repeat every four with the fourth byte left alone.
void rect8_tail(uint8_t* row, size_t from, size_t bytes, size_t bpp, const Rect8Params& k) {
  for (size_t i = from; i < bytes; ++i) {
    const size_t c = i % bpp;
    if (c == 3) continue;
    row[i] = static_cast<uint8_t>((row[i] * k.weight[c] + k.add[c]) >> 6);
  }
}

void blt8_tail(uint8_t* d, const uint8_t* s, size_t from, size_t bytes, size_t bpp, int level) {
  for (size_t i = from; i < bytes; ++i) {
    if (bpp == 4 && i % 4 == 3) continue;
    d[i] = static_cast<uint8_t>(mix_blt(level, d[i], s[i]));
  }
}

// ------------------------------------------------------------------- SSE2

#if ZEN_BLEND_SSE2

SSE2_CODE inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
SSE2_CODE inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Eight 16-bit lanes: s + ((w * (d - s)) >> 6).
SSE2_CODE inline __m128i lerp16(__m128i d, __m128i s, __m128i w) {
  return _mm_add_epi16(s, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(d, s), w), 6));
}

template <bool Is565>
SSE2_CODE size_t rect16_simd(uint8_t* row, size_t width, const Rect16Params& k) {
  const __m128i m5 = _mm_set1_epi16(31);
  const __m128i mg = _mm_set1_epi16(Is565 ? 63 : 31);
  const __m128i mul_r = _mm_set1_epi16(static_cast<short>(k.mul_r));
  const __m128i mul_g = _mm_set1_epi16(static_cast<short>(k.mul_g));
  const __m128i mul_b = _mm_set1_epi16(static_cast<short>(k.mul_b));
  const __m128i add_r = _mm_set1_epi16(static_cast<short>(k.add_r));
  const __m128i add_g = _mm_set1_epi16(static_cast<short>(k.add_g));
  const __m128i add_b = _mm_set1_epi16(static_cast<short>(k.add_b));
  size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    uint8_t* p = row + 2 * x;
    const __m128i d = load(p);
    const __m128i r = Is565 ? _mm_srli_epi16(d, 11) : _mm_and_si128(_mm_srli_epi16(d, 10), m5);
    const __m128i g = _mm_and_si128(_mm_srli_epi16(d, 5), mg);
    const __m128i b = _mm_and_si128(d, m5);
    // Sums stay below 64 * 255, so the 16-bit lanes cannot overflow.
    const __m128i r2 = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(r, mul_r), add_r), 9);
    const __m128i g2 = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(g, mul_g), add_g), Is565 ? 8 : 9);
    const __m128i b2 = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(b, mul_b), add_b), 9);
    store(p, _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r2, Is565 ? 11 : 10), _mm_slli_epi16(g2, 5)), b2));
  }
  return x;
}

template <bool Is565>
SSE2_CODE size_t blt16_simd(uint8_t* dest, const uint8_t* source, size_t width, int level) {
  const __m128i m5 = _mm_set1_epi16(31);
  const __m128i mg = _mm_set1_epi16(Is565 ? 63 : 31);
  const __m128i w = _mm_set1_epi16(static_cast<short>(level));
  size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m128i d = load(dest + 2 * x);
    const __m128i s = load(source + 2 * x);
    const __m128i dr = Is565 ? _mm_srli_epi16(d, 11) : _mm_and_si128(_mm_srli_epi16(d, 10), m5);
    const __m128i sr = Is565 ? _mm_srli_epi16(s, 11) : _mm_and_si128(_mm_srli_epi16(s, 10), m5);
    const __m128i dg = _mm_and_si128(_mm_srli_epi16(d, 5), mg);
    const __m128i sg = _mm_and_si128(_mm_srli_epi16(s, 5), mg);
    const __m128i r = lerp16(dr, sr, w);
    const __m128i g = lerp16(dg, sg, w);
    const __m128i b = lerp16(_mm_and_si128(d, m5), _mm_and_si128(s, m5), w);
    store(dest + 2 * x,
          _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, Is565 ? 11 : 10), _mm_slli_epi16(g, 5)), b));
  }
  return x;
}

// Sixteen bytes: (w * d + add) >> 6 per byte, with the byte's own w and add
// spread over the low and high halves.
SSE2_CODE inline __m128i rect8_block(__m128i d, __m128i w_lo, __m128i w_hi, __m128i add_lo, __m128i add_hi) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), w_lo), add_lo), 6);
  const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), w_hi), add_hi), 6);
  return _mm_packus_epi16(lo, hi);
}

SSE2_CODE inline __m128i blt8_block(__m128i d, __m128i s, __m128i w_lo, __m128i w_hi) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = lerp16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), w_lo);
  const __m128i hi = lerp16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), w_hi);
  return _mm_packus_epi16(lo, hi);
}

// Lane values for bytes first .. first+7 of a pattern that repeats every
// period bytes.
SSE2_CODE inline __m128i spread(const int* values, size_t period, size_t first) {
  short lanes[8];
  for (size_t i = 0; i < 8; ++i) lanes[i] = static_cast<short>(values[(first + i) % period]);
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
}

SSE2_CODE size_t rect32_simd(uint8_t* row, size_t bytes, const Rect8Params& k) {
  const __m128i w = spread(k.weight, 4, 0);
  const __m128i add = spread(k.add, 4, 0);
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) store(row + i, rect8_block(load(row + i), w, w, add, add));
  return i;
}

SSE2_CODE size_t rect24_simd(uint8_t* row, size_t bytes, const Rect8Params& k) {
  // 48 bytes hold sixteen whole pixels: three blocks, six lane patterns.
  __m128i w[6], add[6];
  for (size_t j = 0; j < 6; ++j) {
    w[j] = spread(k.weight, 3, 8 * j);
    add[j] = spread(k.add, 3, 8 * j);
  }
  size_t i = 0;
  for (; i + 48 <= bytes; i += 48) {
    store(row + i, rect8_block(load(row + i), w[0], w[1], add[0], add[1]));
    store(row + i + 16, rect8_block(load(row + i + 16), w[2], w[3], add[2], add[3]));
    store(row + i + 32, rect8_block(load(row + i + 32), w[4], w[5], add[4], add[5]));
  }
  for (size_t j = 0; i + 16 <= bytes; i += 16, j += 2)
    store(row + i, rect8_block(load(row + i), w[j], w[j + 1], add[j], add[j + 1]));
  return i;
}

SSE2_CODE size_t blt8_simd(uint8_t* dest, const uint8_t* source, size_t bytes, size_t bpp, int level) {
  // 32-bit pixels: the fourth byte gets weight 64, i.e. stays the destination's.
  const __m128i w = bpp == 4 ? _mm_set_epi16(64, static_cast<short>(level), static_cast<short>(level),
                                             static_cast<short>(level), 64, static_cast<short>(level),
                                             static_cast<short>(level), static_cast<short>(level))
                             : _mm_set1_epi16(static_cast<short>(level));
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m128i a = blt8_block(load(dest + i), load(source + i), w, w);
    const __m128i b = blt8_block(load(dest + i + 16), load(source + i + 16), w, w);
    store(dest + i, a);
    store(dest + i + 16, b);
  }
  for (; i + 16 <= bytes; i += 16) store(dest + i, blt8_block(load(dest + i), load(source + i), w, w));
  return i;
}

#endif  // ZEN_BLEND_SSE2

}  // namespace

bool& sse2_in_use() {
#if ZEN_BLEND_SSE2
  static bool on = __builtin_cpu_supports("sse2");
#else
  static bool on = false;
#endif
  return on;
}

namespace {

// ---------------------------------------------------------------- one row

void rect_row(PixelFormat format, uint8_t* row, size_t width, const Rect16Params& k16,
              const Rect8Params& k8) {
  size_t done = 0;
  switch (format) {
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565:
#if ZEN_BLEND_SSE2
      if (sse2_in_use()) done = k16.is565 ? rect16_simd<true>(row, width, k16) : rect16_simd<false>(row, width, k16);
#endif
      rect16_tail(row, done, width, k16);
      return;
    case PixelFormat::Rgb888:
#if ZEN_BLEND_SSE2
      if (sse2_in_use()) done = rect24_simd(row, width * 3, k8);
#endif
      rect8_tail(row, done, width * 3, 3, k8);
      return;
    case PixelFormat::Rgbx8888:
#if ZEN_BLEND_SSE2
      if (sse2_in_use()) done = rect32_simd(row, width * 4, k8);
#endif
      rect8_tail(row, done, width * 4, 4, k8);
      return;
  }
}

void blt_row(PixelFormat format, int level, uint8_t* dest, const uint8_t* source, size_t width) {
  size_t done = 0;
  switch (format) {
    case PixelFormat::Rgb555:
#if ZEN_BLEND_SSE2
      if (sse2_in_use()) done = blt16_simd<false>(dest, source, width, level);
#endif
      blt16_tail(dest, source, done, width, false, level);
      return;
    case PixelFormat::Rgb565:
      if (level == 0) {  // the source, unchanged
        std::memcpy(dest, source, width * 2);
        return;
      }
#if ZEN_BLEND_SSE2
      if (sse2_in_use()) done = blt16_simd<true>(dest, source, width, level);
#endif
      blt16_tail(dest, source, done, width, true, level);
      return;
    case PixelFormat::Rgb888:
      if (level == 0) {
        std::memcpy(dest, source, width * 3);
        return;
      }
      [[fallthrough]];
    case PixelFormat::Rgbx8888: {
      const size_t bpp = static_cast<size_t>(bytes_per_pixel(format));
#if ZEN_BLEND_SSE2
      if (sse2_in_use()) done = blt8_simd(dest, source, width * bpp, bpp, level);
#endif
      blt8_tail(dest, source, done, width * bpp, bpp, level);
      return;
    }
  }
}

// Whether the bytes a blit reads and the bytes it writes can meet. Then only
// the pixel order defines the result, and the plain routine keeps it.
bool spans_meet(const uint8_t* dest, int32_t dest_pitch, const uint8_t* source, int32_t source_pitch,
                int64_t row_bytes, int32_t height) {
  auto span = [&](const uint8_t* p, int32_t pitch, int64_t& lo, int64_t& hi) {
    const int64_t base = static_cast<int64_t>(reinterpret_cast<uintptr_t>(p));
    const int64_t last = static_cast<int64_t>(height - 1) * pitch;
    lo = base + (last < 0 ? last : 0);
    hi = base + (last > 0 ? last : 0) + row_bytes;
  };
  int64_t dlo, dhi, slo, shi;
  span(dest, dest_pitch, dlo, dhi);
  span(source, source_pitch, slo, shi);
  return dlo < shi && slo < dhi;
}

}  // namespace

void blend_rect(PixelFormat format, int32_t level, uint8_t* bits, int32_t width, int32_t height,
                int32_t pitch, uint32_t colour) {
  if (!is_level(level) || bits == nullptr || width <= 0 || height <= 0) return;
  const bool is565 = format == PixelFormat::Rgb565;
  const Rect16Params k16 = rect16_params(is565, level, colour);
  const Rect8Params k8 = rect8_params(level, colour);
  for (int32_t y = 0; y < height; ++y)
    rect_row(format, bits + static_cast<ptrdiff_t>(y) * pitch, static_cast<size_t>(width), k16, k8);
}

void blend_blt(PixelFormat format, int32_t level, uint8_t* dest, const uint8_t* source,
               int32_t width, int32_t height, int32_t dest_pitch, int32_t source_pitch) {
  if (!is_level(level) || dest == nullptr || source == nullptr || width <= 0 || height <= 0) return;
  const int64_t row_bytes = static_cast<int64_t>(width) * bytes_per_pixel(format);
  if (spans_meet(dest, dest_pitch, source, source_pitch, row_bytes, height)) {
    reference::blend_blt(format, level, dest, source, width, height, dest_pitch, source_pitch);
    return;
  }
  for (int32_t y = 0; y < height; ++y)
    blt_row(format, level, dest + static_cast<ptrdiff_t>(y) * dest_pitch,
            source + static_cast<ptrdiff_t>(y) * source_pitch, static_cast<size_t>(width));
}

}  // namespace zenkrn::blend
