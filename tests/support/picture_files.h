// Small picture files written byte by byte for tests and benchmarks: a
// 24-bit Windows bitmap and a PNG (stored, uncompressed deflate blocks), both
// from 0x00RRGGBB pixels given top row first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zentest {

std::string bmp24_file(int32_t width, int32_t height, const std::vector<uint32_t>& rgb);
std::string png_file(int32_t width, int32_t height, const std::vector<uint32_t>& rgb);

// A picture of width x height whose pixel (x, y) is test_colour_at(x, y):
// diagonal bands of eight colours that every pixel layout holds exactly.
uint32_t test_colour_at(int32_t x, int32_t y);
std::vector<uint32_t> test_picture(int32_t width, int32_t height);

}  // namespace zentest
