/*
 * Decodes a BMP held in memory into top-down pixels of the form 0x00RRGGBB. decode_bmp reads the
 * header, settles the channel masks or colour table, checks that the pixel rows lie inside the
 * buffer, and then converts row by row. Unsupported or truncated input returns false.
 */
#include <cstring>

#include "platform/picture.h"

namespace platform {
namespace {

// Built byte by byte, so the little-endian fields need no alignment.
std::uint32_t u32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// A channel under mask scaled to 8 bits.
std::uint32_t channel(std::uint32_t value, std::uint32_t mask) {
  // A zero mask must leave here, as the loop below would never find a set bit.
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask & 1)) mask >>= 1, ++shift;
  int bits = 0;
  while (mask & (1u << bits)) ++bits;
  const std::uint32_t v = (value >> shift) & mask;
  // Wide channels lose their low bits; narrow ones are scaled with rounding. A 5-bit 16 gives (16
  // * 255 + 15) / 31 = 132, and 31 gives 255.
  return bits >= 8 ? v >> (bits - 8) : (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
}

}  // namespace

bool decode_bmp(const void* data, std::size_t size, Picture& out) {
  const auto* b = static_cast<const std::uint8_t*>(data);
  // Thirty bytes cover the file header and the fields read from a core header.
  if (!b || size < 14 + 16 || b[0] != 'B' || b[1] != 'M') return false;
  const std::uint32_t pixel_offset = u32(b + 10);
  const std::uint32_t header_size = u32(b + 14);
  if (header_size < 12 || header_size > size - 14) return false;
  // In 64 bits, negating the lowest 32-bit height and multiplying the two sizes cannot overflow.
  std::int64_t width, height;
  std::uint32_t bpp, compression = 0, colours = 0;
  if (header_size == 12) {  // the old core header
    width = u16(b + 18);
    height = static_cast<std::int16_t>(u16(b + 20));
    bpp = u16(b + 24);
  } else {
    if (header_size < 40) return false;
    width = static_cast<std::int32_t>(u32(b + 18));
    height = static_cast<std::int32_t>(u32(b + 22));
    bpp = u16(b + 28);
    compression = u32(b + 30);
    colours = u32(b + 46);
  }
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0 || width * height > kMaximumPicturePixels) return false;
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (compression == 3 && (bpp == 16 || bpp == 32)) {  // bit fields after the header (or inside a v4/v5 one)
    if (size < 14 + 40 + 12) return false;
    for (int i = 0; i < 3; ++i) masks[i] = u32(b + 14 + 40 + 4 * i);
  } else if (compression != 0) {
    return false;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;

  // The colour table follows the header (and the masks of a 40-byte header).
  std::uint32_t table[256] = {};
  if (bpp <= 8) {
    const std::uint32_t entry = header_size == 12 ? 3 : 4;
    // Zero or too many colours means a full table: at 4 bits, 0 or 20 gives 16 entries. A smaller
    // count leaves the rest of the table black, so a pixel index beyond it is still within bounds.
    const std::uint32_t count = colours == 0 || colours > (1u << bpp) ? (1u << bpp) : colours;
    const std::size_t start = 14 + header_size;
    if (start + std::size_t(count) * entry > size) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = b + start + std::size_t(i) * entry;
      table[i] = e[0] | e[1] << 8 | std::uint32_t(e[2]) << 16;
    }
  }
  // Rows are padded to four bytes: 5 pixels at 24 bits take 15 bytes and a stride of 16.
  const std::size_t stride = ((std::size_t(width) * bpp + 31) / 32) * 4;
  // The offset is tested first so that the subtraction cannot wrap.
  if (pixel_offset > size || stride * std::size_t(height) > size - pixel_offset) return false;

  // The output is first touched here, so a rejected file leaves it unchanged.
  out.width = static_cast<std::int32_t>(width);
  out.height = static_cast<std::int32_t>(height);
  out.pixels.assign(std::size_t(width) * std::size_t(height), 0);
  for (std::int64_t y = 0; y < height; ++y) {
    // Bottom-up files store the last row first: with height 3, output row 0 comes from stored row
    // 2.
    const std::uint8_t* row = b + pixel_offset + stride * std::size_t(top_down ? y : height - 1 - y);
    std::uint32_t* to = &out.pixels[std::size_t(y) * std::size_t(width)];
    for (std::int64_t x = 0; x < width; ++x) {
      switch (bpp) {
        // The leftmost pixel sits in the highest bit, so x = 9 reads bit 6 of byte 1.
        case 1: to[x] = table[(row[x / 8] >> (7 - x % 8)) & 1]; break;
        // Even pixels take the high half of the byte, odd ones the low half.
        case 4: to[x] = table[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15]; break;
        case 8: to[x] = table[row[x]]; break;
        case 24: to[x] = row[3 * x] | row[3 * x + 1] << 8 | std::uint32_t(row[3 * x + 2]) << 16; break;
        default: {
          const std::uint32_t v = bpp == 16 ? u16(row + 2 * x) : u32(row + 4 * x);
          to[x] = channel(v, masks[0]) << 16 | channel(v, masks[1]) << 8 | channel(v, masks[2]);
        }
      }
    }
  }
  return true;
}

}  // namespace platform
