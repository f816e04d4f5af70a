// A bitmap entry: one picture of a display, in an off-screen surface or, when
// no surface could be made, in a GDI memory context. The host holds entries
// as opaque pointers; the display keeps them in a doubly linked list.
#pragma once

#include <cstdint>
#include <string>

#include "zenkrn.h"

struct TBitmapEntry {
  enum Kind : uint8_t { kSurface = 0, kMemoryContext = 1 };

  TBitmapLoadParams params{};  // how it was loaded; used again to reload a lost surface
  Kind kind = kSurface;
  void* surface = nullptr;           // kSurface: IDirectDrawSurface2
  void* palette = nullptr;           // kSurface on 8-bit displays: IDirectDrawPalette
  void* dc = nullptr;                // kMemoryContext: HDC holding bitmap and palette
  void* previous_bitmap = nullptr;   // kMemoryContext: what dc held before
  void* previous_palette = nullptr;
  void* held_bitmap = nullptr;       // kMemoryContext: the handles taken over from the caller
  void* held_palette = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int16_t bits_per_pixel = 0;
  std::string key;   // lower case; empty for wrapped surfaces
  std::string base;  // lower case
  int32_t references = 1;
  TBitmapEntry* previous = nullptr;
  TBitmapEntry* next = nullptr;
};
