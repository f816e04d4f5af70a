/*
 * Builds complete picture files in memory as strings. The BMP headers and the deflate block
 * lengths go through the little-endian helpers, while PNG chunks and the zlib checksum need the
 * big-endian one. Both writers index the pixels as y * width + x, so the vector must hold at least
 * width * height entries.
 */
#include "picture_files.h"

#include <algorithm>
#include <cstddef>

namespace zentest {
namespace {

void put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
void put32be(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
}

uint32_t crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : data) {
    crc ^= c;
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

void chunk(std::string& png, const char* type, const std::string& data) {
  // The length counts the data alone, whereas the CRC also covers the four type letters.
  put32be(png, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  put32be(png, crc32(body));
}

}  // namespace

std::string bmp24_file(int32_t width, int32_t height, const std::vector<uint32_t>& rgb) {
  // BMP rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes of pixels and a stride of
  // 16.
  const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
  const uint32_t image = stride * uint32_t(height);
  std::string s = "BM";
  // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
  // pixels.
  put32(s, 54 + image);
  put32(s, 0);
  put32(s, 54);
  put32(s, 40);
  put32(s, uint32_t(width));
  // A positive height declares bottom-up rows, which the loop below must match.
  put32(s, uint32_t(height));
  put16(s, 1);
  put16(s, 24);
  for (int i = 0; i < 6; ++i) put32(s, 0);
  for (int32_t y = height - 1; y >= 0; --y) {  // bottom row first
    std::string row;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = rgb[size_t(y) * size_t(width) + size_t(x)];
      row += char(c & 0xFF);
      row += char((c >> 8) & 0xFF);
      row += char((c >> 16) & 0xFF);
    }
    row.resize(stride, '\0');
    s += row;
  }
  return s;
}

std::string png_file(int32_t width, int32_t height, const std::vector<uint32_t>& rgb) {
  std::string raw;  // filter byte 0, then R, G, B per pixel
  for (int32_t y = 0; y < height; ++y) {
    raw += '\0';
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = rgb[size_t(y) * size_t(width) + size_t(x)];
      raw += char((c >> 16) & 0xFF);
      raw += char((c >> 8) & 0xFF);
      raw += char(c & 0xFF);
    }
  }
  std::string z = "\x78\x01";  // zlib header, then stored blocks of up to 65535 bytes
  // The at == 0 test still emits one final block for empty input. 70000 raw bytes become blocks of
  // 65535 and 4465, and the last alone carries the final flag 1.
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z += char(at + n >= raw.size() ? 1 : 0);
    put16(z, uint32_t(n));
    // A stored block repeats its length as a ones' complement, which decoders check.
    put16(z, uint32_t(~n & 0xFFFF));
    z.append(raw, at, n);
    if (raw.empty()) break;
  }
  uint32_t a = 1, b = 0;
  // Adler-32: b must add the already updated a, so the order of the two assignments matters.
  for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  put32be(z, (b << 16) | a);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32be(header, uint32_t(width));
  put32be(header, uint32_t(height));
  // The explicit length keeps the zero bytes, where a plain C string would end after two.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}

uint32_t test_colour_at(int32_t x, int32_t y) {
  // Channels 0 and 255 only: every pixel layout and every conversion rule keeps them.
  static const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00, 0x00FFFF, 0xFF00FF};
  // Bands step every 3 columns and every 2 rows: pixel (4, 3) gives 1 + 1 = 2, which is blue.
  // Coordinates must not be negative.
  return colours[(x / 3 + y / 2) % 8];
}

std::vector<uint32_t> test_picture(int32_t width, int32_t height) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) out.push_back(test_colour_at(x, y));
  return out;
}

}  // namespace zentest
