// Decoding pictures into plain pixels: every format the system's imaging
// component reads (on Windows with the Imaging Component: BMP, PNG, JPEG,
// GIF, TIFF, ICO), and Windows bitmaps everywhere through our own reader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// 32 bits per pixel, bytes blue, green, red, unused; top row first.
struct Picture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;  // width * height

  std::uint32_t at(std::int32_t x, std::int32_t y) const {
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
};

// Pictures larger than this many pixels are refused (a cut file must not
// make the reader allocate gigabytes).
constexpr std::int64_t kMaximumPicturePixels = std::int64_t{1} << 26;

// The first frame of the picture in data; false when it cannot be read.
bool decode_picture(const void* data, std::size_t size, Picture& out);

// Windows bitmaps (BITMAPFILEHEADER first): 1, 4, 8 bits with a colour
// table, 16 (5-5-5 or bit fields), 24 and 32 bits, bottom-up or top-down;
// compressed (RLE) bitmaps are refused.
bool decode_bmp(const void* data, std::size_t size, Picture& out);

}  // namespace platform
