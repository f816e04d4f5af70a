// LoadLeadBitmapBase: a picture from an archive base into a GDI
// device-dependent bitmap, through the imaging kit when one was found, else
// through the system's imaging component (or our Windows bitmap reader).
#include "loader.h"

#include <objbase.h>

#include <cstring>
#include <vector>

#include "base/operations.h"
#include "display/load_plan.h"
#include "display/picture.h"
#include "kit.h"
#include "library.h"
#include "platform/file.h"
#include "platform/picture.h"

namespace zenkrn::display {
namespace {

// The item lookup and the kit's procedures are also compared with this value; load_with_kit passes
// their other results to the caller unchanged.
constexpr int32_t kLoaded = 1;
constexpr int32_t kFailed = 0;
// Items above this size are not read into memory by the built-in loader.
constexpr int32_t kMaximumItemBytes = 256 * 1024 * 1024;

// COM for the imaging component, for the length of one load.
struct ComScope {
  // Success includes S_FALSE, returned when COM was already initialised on this thread, and that
  // too needs its own CoUninitialize. A failure, such as a thread already in another apartment
  // model, must not be balanced.
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ~ComScope() {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};

struct ScreenDC {
  HDC dc = GetDC(nullptr);
  ~ScreenDC() {
    if (dc) ReleaseDC(nullptr, dc);
  }
};

// A device-dependent bitmap of the screen's format holding the picture.
HBITMAP make_ddb(const Picture& picture) {
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top row first
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a row needs no padding: CreateDIBitmap reads exactly width * 4 bytes for each, 12
  // for a picture 3 pixels wide.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  ScreenDC screen;
  if (!screen.dc) return nullptr;
  return CreateDIBitmap(screen.dc, &info.bmiHeader, CBM_INIT, picture.pixels.data(), &info, DIB_RGB_COLORS);
}

// Reads the whole item into memory, decodes it, then applies the load plan. The caller's params
// are written only after the bitmap exists, so any failure leaves them as they were.
int32_t load_built_in(const char* item, const char* base, TBitmapLoadParams& params) {
  TBaseFileInfo info{};
  platform::File file;
  if (base::open_item(library().bases, base, item, info, file) != kLoaded) return kFailed;
  // Checked before the cast to size_t, where a negative size would become a huge allocation.
  // Exactly 256 MB is still accepted.
  if (info.size <= 0 || info.size > kMaximumItemBytes) return kFailed;
  std::vector<uint8_t> bytes(static_cast<size_t>(info.size));
  if (!file.read_at(info.position, bytes.data(), bytes.size())) return kFailed;
  file.close();
  Picture picture;
  {
    ComScope com;
    if (!platform::decode_picture(bytes.data(), bytes.size(), picture)) return kFailed;
  }
  TBitmapLoadParams out = params;
  const LoadPlan plan = plan_load(out, picture.width, picture.height);
  if (plan.action == LoadPlan::kRefuse) return kFailed;
  HBITMAP bitmap = make_ddb(apply_plan(picture, plan));
  if (!bitmap) return kFailed;
  params = out;
  params.bitmap = bitmap;
  params.palette = nullptr;
  params.information = 5;
  return kLoaded;
}

// The kit's palette and device-dependent bitmap of a loaded kit bitmap.
int32_t finish(Kit& kit, kit::KitBitmap& bitmap, TBitmapLoadParams& params) {
  params.palette = kit.dup_palette(bitmap.palette);
  ScreenDC screen;
  if (screen.dc) SetMapMode(screen.dc, MM_TEXT);
  params.bitmap = screen.dc ? kit.change_to_ddb(screen.dc, &bitmap) : nullptr;
  params.information = bitmap.information;
  kit.free_bitmap(&bitmap);
  if (params.bitmap) return kLoaded;
  // The palette field now holds the duplicate made above, not the handle the caller passed in, so
  // this deletes only what this load created.
  delete_loaded(params);
  return kFailed;
}

int32_t load_with_kit(Kit& kit, const char* item, const char* base, TBitmapLoadParams& params) {
  int32_t result = kit.default_dithering(params.dithering);
  if (result != kLoaded) return result;
  // Reduction needs both a depth of 2 to 8 and a caller's palette. With 8 bits and a palette the
  // record asks for 24 bits and color_res reduces it later; with 8 bits and no palette it asks for
  // 8 directly.
  const bool reduce = params.bits_per_pixel >= 2 && params.bits_per_pixel <= 8 && params.palette;
  TBaseFileInfo info{};
  platform::File file;
  result = base::open_item(library().bases, base, item, info, file);
  if (result != kLoaded) return result;
  kit::KitBitmap bitmap;
  std::memset(&bitmap, 0, sizeof bitmap);
  bitmap.size = sizeof bitmap;
  bitmap.bits_per_pixel = reduce ? 24 : params.bits_per_pixel;
  // After release() the File no longer closes the handle. The catch below turns an exception into
  // kFailed so that native_close is still reached.
  const platform::NativeHandle handle = file.release();
  try {
    result = kit.load_file_offset(handle, info.position, load_byte_count(info.size), &bitmap, params.bits_per_pixel,
                                  1, 3, nullptr, nullptr);
  } catch (...) {
    result = kFailed;
  }
  platform::native_close(handle);
  if (result != kLoaded) return result;

  if (reduce) {
    PALETTEENTRY entries[255];
    const UINT count = GetPaletteEntries(static_cast<HPALETTE>(params.palette), 0, 255, entries);
    // With no entries read, the reduction is skipped and the bitmap goes on at the depth it was
    // loaded with.
    if (count > 0) {
      RGBQUAD quads[255] = {};
      // GDI palette entries run red, green, blue, while RGBQUAD runs blue, green, red, hence the
      // swap by field.
      for (UINT i = 0; i < count; ++i) quads[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
      // Source and destination are the same bitmap, so it is reduced in place. The dithering
      // method sits in the high word of the flags: method 3 gives 3 * 65536 + 16 = 196624.
      result = kit.color_res(&bitmap, &bitmap, params.bits_per_pixel, params.dithering * 65536 + 16, quads, nullptr,
                             0, 0);
      if (result != kLoaded) {
        kit.free_bitmap(&bitmap);
        return result;
      }
    }
  }

  const LoadPlan plan = plan_load(params, bitmap.width, bitmap.height);
  // Each branch must dispose of the bitmap once: a refusal frees it here, a cut-out frees it after
  // copying the part, and the others hand it to finish().
  switch (plan.action) {
    case LoadPlan::kRefuse:
      kit.free_bitmap(&bitmap);
      return kFailed;
    case LoadPlan::kCutOut: {
      kit::KitBitmap part;
      std::memset(&part, 0, sizeof part);
      part.size = sizeof part;
      result = kit.copy_rect(&part, &bitmap, plan.x, plan.y, plan.width, plan.height);
      kit.free_bitmap(&bitmap);
      if (result != kLoaded) return result;
      return finish(kit, part, params);
    }
    case LoadPlan::kResize:
      // Method 1 resamples; otherwise the size procedure follows the loaded set. Binding fills
      // just one of size10 and size7, and a kit with neither is rejected when it is searched for.
      if (plan.method == 1) {
        kit.resample(&bitmap, plan.width, plan.height);
      } else if (kit.size10) {
        kit.size10(&bitmap, plan.width, plan.height, 0);
      } else {
        kit.size7(&bitmap, plan.width, plan.height);
      }
      return finish(kit, bitmap, params);
    default:
      return finish(kit, bitmap, params);
  }
}

}  // namespace

// Clearing both handles makes a second call harmless.
void delete_loaded(TBitmapLoadParams& params) {
  if (params.bitmap) DeleteObject(static_cast<HGDIOBJ>(params.bitmap));
  if (params.palette) DeleteObject(static_cast<HGDIOBJ>(params.palette));
  params.bitmap = params.palette = nullptr;
}

// Once a kit is found its result is final: a failed kit load does not fall back to the built-in
// loader.
int32_t load_bitmap(const char* item, const char* base, TBitmapLoadParams& params) {
  if (!item || !*item || !base || !*base) return kFailed;
  if (Kit* kit = loaded_kit(library().display)) return load_with_kit(*kit, item, base, params);
  return load_built_in(item, base, params);
}

}  // namespace zenkrn::display

// Exceptions stop here rather than crossing the C interface, and the host sees 0, the same as
// kFailed.
extern "C" int32_t ZENCALL LoadLeadBitmapBase(const char* item, const char* base, TBitmapLoadParams* params) {
  if (!params) return 0;
  try {
    return zenkrn::display::load_bitmap(item, base, *params);
  } catch (...) {
    return 0;
  }
}
