// What the kernel expects of the imaging kit: the bitmap description it
// allocates for the kit and the procedures it binds by name. Every
// procedure answers 1 on success; other values are the kit's failure codes.
#pragma once

#include <cstdint>

#include "zenkrn.h"

namespace zenkrn::display::kit {

// Allocated (zeroed) by the kernel, filled and owned inside by the kit.
struct KitBitmap {
  uint32_t size;           // sizeof(KitBitmap)
  int32_t width;           // set by the kit
  int32_t height;
  int32_t information;     // reported in the load parameters' information field
  int32_t bits_per_pixel;  // preset by the kernel before loading
  void* palette;           // the picture's HPALETTE, if any
  void* pixels;            // the kit's own
  uint8_t kit_private[464];
};

using DefaultDithering = int32_t(ZENCALL*)(int32_t method);
// (file handle, position, byte count, bitmap, bits per pixel, order 1, flags 3, callback, user data)
using LoadFileOffset = int32_t(ZENCALL*)(intptr_t file, int32_t position, int32_t count, KitBitmap* bitmap,
                                         int32_t bits_per_pixel, int32_t order, int32_t flags, void* callback,
                                         void* user);
// (source, destination, bits per pixel, dithering * 65536 + 16, 255 RGBQUADs, none, 0, 0)
using ColorResBitmap = int32_t(ZENCALL*)(KitBitmap* source, KitBitmap* dest, int32_t bits_per_pixel, int32_t flags,
                                         const void* palette, void* none, int32_t zero1, int32_t zero2);
using CopyBitmapRect = int32_t(ZENCALL*)(KitBitmap* dest, KitBitmap* source, int32_t x, int32_t y, int32_t width,
                                         int32_t height);
using FreeBitmap = int32_t(ZENCALL*)(KitBitmap* bitmap);
using SizeBitmap10 = int32_t(ZENCALL*)(KitBitmap* bitmap, int32_t width, int32_t height, int32_t flags);
using SizeBitmap7 = int32_t(ZENCALL*)(KitBitmap* bitmap, int32_t width, int32_t height);
using ResampleBitmap = int32_t(ZENCALL*)(KitBitmap* bitmap, int32_t width, int32_t height);
using DupPalette = void*(ZENCALL*)(void* palette);              // HPALETTE -> HPALETTE
using ChangeToDDB = void*(ZENCALL*)(void* dc, KitBitmap* bitmap);  // HDC -> HBITMAP

}  // namespace zenkrn::display::kit
