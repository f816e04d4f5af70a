// A stand-in for the imaging kit: the L_* procedures the kernel binds,
// working on pictures decoded by the system's imaging component. Every call
// is appended as one line to the file named by ZEN_KIT_LOG, so that tests
// can see what the kernel asked for. The three kit modules are this same
// DLL under three names; their bitmaps live on the process heap, so any of
// them may free what another made.
#include <windows.h>
#include <objbase.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/kit_contract.h"
#include "platform/picture.h"

using zenkrn::display::kit::KitBitmap;

namespace {

// Answers the kit's L_ calls with simple in-memory work on KitBitmap. L_LoadFileOffset decodes
// part of an open file into 32-bit pixels, L_CopyBitmapRect crops them into another bitmap,
// L_SizeBitmap and L_ResampleBitmap scale in place, and L_ChangeToDDB makes a GDI bitmap.
// set_pixels allocates the pixel block and drop_pixels frees it. The integer calls answer 1 for
// success and a negative number for failure.
void log_call(const char* format, ...) {
  char path[MAX_PATH];
  if (!GetEnvironmentVariableA("ZEN_KIT_LOG", path, sizeof path)) return;
  char line[512];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // Opened for appending and closed again on each call, so the modules can share one log and a
  // line is there as soon as the call returns.
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line);
    std::fclose(f);
  }
}

uint32_t* pixels_of(KitBitmap* b) { return static_cast<uint32_t*>(b->pixels); }

// Leaves b untouched if the allocation fails. It does not free pixels b already had, which is why
// scale calls it on a copy.
bool set_pixels(KitBitmap* b, int32_t width, int32_t height) {
  void* memory = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size_t(width) * size_t(height) * 4);
  if (!memory) return false;
  b->width = width;
  b->height = height;
  b->pixels = memory;
  return true;
}

void drop_pixels(KitBitmap* b) {
  if (b->pixels) HeapFree(GetProcessHeap(), 0, b->pixels);
  // Cleared so that a second L_FreeBitmap on the same bitmap does nothing.
  b->pixels = nullptr;
}

// Nearest-pixel scaling in place (the double does not tell the two methods apart).
int32_t scale(KitBitmap* b, int32_t width, int32_t height) {
  if (!b->pixels || width <= 0 || height <= 0) return -1;
  KitBitmap scaled = *b;
  if (!set_pixels(&scaled, width, height)) return -1;
  // Each target pixel takes the source pixel at x * old width / new width, rounded down: going
  // from 4 wide to 2 picks columns 0 and 2. The 64-bit product cannot overflow, and the result
  // stays below the old width.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      pixels_of(&scaled)[size_t(y) * width + x] =
          pixels_of(b)[size_t(int64_t{y} * b->height / height) * b->width + size_t(int64_t{x} * b->width / width)];
  // The old block is freed only now because the loop reads from it.
  drop_pixels(b);
  *b = scaled;
  return 1;
}

}  // namespace

// With stdcall the callee removes the arguments on 32-bit Windows, so parameter lists must match
// the caller's even where a parameter is unused.
#define KIT extern "C" __declspec(dllexport) int32_t __stdcall

KIT L_DefaultDithering(int32_t method) {
  log_call("L_DefaultDithering %d", method);
  return 1;
}

KIT L_InitBitmap(KitBitmap* b, int32_t width, int32_t height, int32_t bits) { return 1; }

KIT L_LoadFileOffset(intptr_t file, int32_t position, int32_t count, KitBitmap* b, int32_t bits, int32_t order,
                     int32_t flags, void* callback, void* user) {
  // Logged before decoding, so preset and size show what the caller had put in the bitmap.
  log_call("L_LoadFileOffset count=%d bits=%d preset=%d order=%d flags=%d size=%u", count, bits, b->bits_per_pixel,
           order, flags, b->size);
  // A negative count becomes an empty buffer instead of a huge unsigned size.
  std::vector<uint8_t> bytes(size_t(count > 0 ? count : 0));
  LARGE_INTEGER at;
  at.QuadPart = position;
  DWORD got = 0;
  HANDLE h = reinterpret_cast<HANDLE>(file);
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) ||
      !ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
    return -2;  // a failure code of the kit's own
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  platform::Picture picture;
  const bool decoded = platform::decode_picture(bytes.data(), got, picture);
  // Only a successful CoInitializeEx, which includes S_FALSE on a thread already set up, may be
  // balanced. If the thread has another apartment type the call fails, but decoding still goes
  // ahead.
  if (SUCCEEDED(com)) CoUninitialize();
  if (!decoded || !set_pixels(b, picture.width, picture.height)) return -3;
  std::memcpy(b->pixels, picture.pixels.data(), picture.pixels.size() * 4);
  b->information = 77;
  return 1;
}

KIT L_ColorResBitmap(KitBitmap* source, KitBitmap* dest, int32_t bits, int32_t flags, const void* palette,
                     void* none, int32_t zero1, int32_t zero2) {
  log_call("L_ColorResBitmap bits=%d flags=%d same=%d", bits, flags, source == dest ? 1 : 0);
  return 1;
}

KIT L_CopyBitmapRect(KitBitmap* dest, KitBitmap* source, int32_t x, int32_t y, int32_t width, int32_t height) {
  log_call("L_CopyBitmapRect %d %d %d %d", x, y, width, height);
  // The rectangle must lie wholly inside the source: in one 10 wide, x = 8 allows a width of 2 but
  // not 3.
  if (!source->pixels || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > source->width ||
      y + height > source->height || !set_pixels(dest, width, height))
    return -4;
  for (int32_t row = 0; row < height; ++row)
    std::memcpy(pixels_of(dest) + size_t(row) * width, pixels_of(source) + size_t(y + row) * source->width + x,
                size_t(width) * 4);
  dest->information = source->information;
  return 1;
}

KIT L_FreeBitmap(KitBitmap* b) {
  log_call("L_FreeBitmap");
  drop_pixels(b);
  return 1;
}

KIT L_SizeBitmap(KitBitmap* b, int32_t width, int32_t height, int32_t flags) {
  log_call("L_SizeBitmap %d %d %d", width, height, flags);
  return scale(b, width, height);
}

KIT L_ResampleBitmap(KitBitmap* b, int32_t width, int32_t height) {
  log_call("L_ResampleBitmap %d %d", width, height);
  return scale(b, width, height);
}

extern "C" __declspec(dllexport) void* __stdcall L_DupPalette(void* palette) {
  log_call("L_DupPalette");
  return nullptr;  // true-colour pictures have none
}

extern "C" __declspec(dllexport) void* __stdcall L_ChangeToDDB(void* dc, KitBitmap* b) {
  log_call("L_ChangeToDDB %dx%d", b->width, b->height);
  if (!b->pixels) return nullptr;
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = b->width;
  // A negative height tells GDI that the first row in memory is the top one, as it is in these
  // pixels.
  info.bmiHeader.biHeight = -b->height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  return CreateDIBitmap(static_cast<HDC>(dc), &info.bmiHeader, CBM_INIT, b->pixels, &info, DIB_RGB_COLORS);
}

// Calls that take a file name just fail, without a log line.
KIT L_LoadBitmap(const char* file, KitBitmap* b, int32_t bits, int32_t order) { return -1; }
KIT L_SaveBitmap(const char* file, KitBitmap* b, int32_t format, int32_t bits, int32_t quality) { return -1; }
KIT L_FileInfo(const char* file, void* info) { return -1; }
