// The display exports that make, change and free DirectDraw objects:
// DDInit, DDResize, DDDestroy, CopyZenDDraw, SetDisplayMode, the back
// surface's clip list, device contexts and surface locks.
#include <cstddef>
#include <cstring>
#include <new>

#include "display/colour.h"
#include "display/display_config.h"
#include "display/entry.h"
#include "display/geometry.h"
#include "library.h"
#include "surfaces.h"
#include "zenkrn.h"

namespace zenkrn::display {
namespace {

// The host reads these records with the 32-bit layout; the 64-bit build
// has pointer-sized fields and no host of its own to match.
#if defined(__i386__)
static_assert(sizeof(TDisplayConfig) == 36, "nine 32-bit fields");
static_assert(sizeof(TPrimaryInfo) == 12, "three 32-bit fields");
static_assert(offsetof(TZenDDraw, initialised) == 12 && offsetof(TZenDDraw, direct_draw) == 16 &&
                  offsetof(TZenDDraw, palette) == 36 && offsetof(TZenDDraw, config) == 40 &&
                  offsetof(TZenDDraw, clip) == 76 && offsetof(TZenDDraw, scale) == 92 &&
                  offsetof(TZenDDraw, name) == 96 && offsetof(TZenDDraw, bitmaps) == 104 &&
                  offsetof(TZenDDraw, copy) == 108 && sizeof(TZenDDraw) == 112,
              "the display record's 32-bit layout");
static_assert(sizeof(DDSURFACEDESC) == 108, "the surface description the host passes");
#endif
static_assert(sizeof(TZenSurfaceDesc) == sizeof(DDSURFACEDESC) &&
                  offsetof(TZenSurfaceDesc, surface) == offsetof(DDSURFACEDESC, lpSurface) &&
                  offsetof(TZenSurfaceDesc, pitch) == offsetof(DDSURFACEDESC, lPitch) &&
                  offsetof(TZenSurfaceDesc, caps) == offsetof(DDSURFACEDESC, ddsCaps),
              "TZenSurfaceDesc mirrors DDSURFACEDESC");

HWND window_of(const TZenDDraw* d) { return static_cast<HWND>(d->config.window); }

char* copy_name(const char* name) {
  const size_t n = name ? std::strlen(name) : 0;
  char* out = new char[n + 1];
  if (n) std::memcpy(out, name, n);
  out[n] = 0;
  return out;
}

void set_name(TZenDDraw* d, const char* name) {
  char* copy = copy_name(name);
  delete[] d->name;
  d->name = copy;
}

// COM ready on the thread that makes a display (the imaging component and
// the host may need it there). Done here rather than at library load: the
// load notification runs under the loader lock and on whatever thread loads
// the library. Left initialised until the thread ends.
void ensure_com() {
  static thread_local bool done = false;
  if (done) return;
  done = true;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void release_back(TZenDDraw* d) {
  if (d->back && d->back_clipper) surface2(d->back)->SetClipper(nullptr);
  release_field<IDirectDrawClipper>(d->back_clipper);
  release_field<IDirectDrawSurface2>(d->back);
}

// The back surface of a windowed display and its clipper.
HRESULT make_windowed_back(TZenDDraw* d) {
  IDirectDrawSurface2* back = nullptr;
  HRESULT hr = create_offscreen(direct_draw(d), d->config.width, d->config.height,
                                library().display.video_allowed(), &back);
  if (FAILED(hr)) return hr;
  d->back = back;
  IDirectDrawClipper* c = nullptr;
  if (FAILED(hr = direct_draw(d)->CreateClipper(0, &c, nullptr))) return hr;
  d->back_clipper = c;
  // The clipper is attached only around stretching blits: fast blits
  // refuse a surface with a clipper.
  return clip_to_whole(d);
}

// The primary clipper, bound to the window and attached to the primary.
HRESULT make_primary_clipper(TZenDDraw* d) {
  IDirectDrawClipper* c = nullptr;
  HRESULT hr = direct_draw(d)->CreateClipper(0, &c, nullptr);
  if (FAILED(hr)) return hr;
  d->primary_clipper = c;
  if (FAILED(hr = c->SetHWnd(0, window_of(d)))) return hr;
  return surface2(d->primary)->SetClipper(c);
}

HRESULT make_windowed(TZenDDraw* d) {
  HRESULT hr = direct_draw(d)->SetCooperativeLevel(window_of(d), DDSCL_NORMAL);
  if (FAILED(hr)) return hr;
  IDirectDrawSurface2* primary = nullptr;
  if (FAILED(hr = create_primary(direct_draw(d), &primary))) return hr;
  d->primary = primary;
  if (FAILED(hr = make_windowed_back(d))) return hr;
  return make_primary_clipper(d);
}

// Full screen: exclusive mode, the screen mode, a flipping primary with one
// back buffer and both clippers (the caller paints the back surface white
// once the pixel format is known).
HRESULT make_full_screen(TZenDDraw* d) {
  IDirectDraw2* dd = direct_draw(d);
  HRESULT hr = dd->SetCooperativeLevel(window_of(d), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = dd->SetDisplayMode(d->config.width, d->config.height, d->config.bits_per_pixel, 0, 0))) return hr;
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  desc.dwBackBufferCount = 1;
  IDirectDrawSurface* s = nullptr;
  if (FAILED(hr = dd->CreateSurface(&desc, &s, nullptr))) return hr;
  IDirectDrawSurface2* primary = nullptr;
  if (FAILED(hr = to_surface2(s, &primary))) return hr;
  d->primary = primary;
  DDSCAPS caps{DDSCAPS_BACKBUFFER};
  IDirectDrawSurface2* back = nullptr;
  if (FAILED(hr = primary->GetAttachedSurface(&caps, &back))) return hr;
  d->back = back;
  if (FAILED(hr = make_primary_clipper(d))) return hr;
  IDirectDrawClipper* c = nullptr;
  if (FAILED(hr = dd->CreateClipper(0, &c, nullptr))) return hr;
  d->back_clipper = c;
  // The clipper is attached only around stretching blits: fast blits
  // refuse a surface with a clipper.
  return clip_to_whole(d);
}

// Depth and format of the primary; at 8 bits the display palette.
HRESULT read_format(TZenDDraw* d) {
  DDPIXELFORMAT pf;
  std::memset(&pf, 0, sizeof pf);
  pf.dwSize = sizeof pf;
  HRESULT hr = surface2(d->primary)->GetPixelFormat(&pf);
  if (FAILED(hr)) return hr;
  d->bits_per_pixel = static_cast<int32_t>(pf.dwRGBBitCount);
  d->pixel_format = pixel_format_code(d->bits_per_pixel, pf.dwRBitMask);
  d->palette_source = nullptr;
  if (d->bits_per_pixel != 8) return DD_OK;
  PALETTEENTRY system[256];
  HDC screen = GetDC(nullptr);
  GetSystemPaletteEntries(screen, 0, 255, system);
  ReleaseDC(nullptr, screen);
  IDirectDrawPalette* p = nullptr;
  if (FAILED(hr = create_palette(direct_draw(d), system, &p))) return hr;
  d->palette = p;
  surface2(d->primary)->SetPalette(p);
  if (d->back) surface2(d->back)->SetPalette(p);
  return DD_OK;
}

// Fills the back surface with one colour given as 0x00BBGGRR.
HRESULT fill_back(TZenDDraw* d, uint32_t colour) {
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof fx);
  fx.dwSize = sizeof fx;
  fx.dwFillColor = surface_colour(d->pixel_format, d->bits_per_pixel, colour);
  return surface2(d->back)->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

}  // namespace

void destroy_display(TZenDDraw*& d) {
  if (!d) return;
  const bool own = !d->copy;
  if (d->bits_per_pixel == 8 && own && d->palette) {
    if (d->primary) surface2(d->primary)->SetPalette(nullptr);
    if (d->back) surface2(d->back)->SetPalette(nullptr);
  }
  if (own) release_field<IDirectDrawPalette>(d->palette);
  if (own && d->primary && d->primary_clipper) surface2(d->primary)->SetClipper(nullptr);
  // A full-screen back buffer belongs to the flipping chain: releasing our
  // reference before the primary is what DirectDraw expects.
  release_back(d);
  if (own) {
    release_field<IDirectDrawClipper>(d->primary_clipper);
    release_field<IDirectDrawSurface2>(d->primary);
    release_field<IDirectDraw2>(d->direct_draw);
  }
  delete[] d->name;
  delete d;
  d = nullptr;
}

int32_t resize_display(TZenDDraw*& d, const TDisplayConfig& config, const char* name);

int32_t init_display(TZenDDraw*& d, const TDisplayConfig& config, const char* name) {
  if (d && d->initialised && d->config.mode == config.mode && d->config.window == config.window)
    return resize_display(d, config, name);
  destroy_display(d);
  ensure_com();
  d = new TZenDDraw();
  d->initialised = 1;
  d->name = copy_name(name);
  IDirectDraw* first = nullptr;
  HRESULT hr = DirectDrawCreate(nullptr, &first, nullptr);
  if (SUCCEEDED(hr)) {
    hr = first->QueryInterface(IID_IDirectDraw2, &d->direct_draw);
    first->Release();
  }
  if (FAILED(hr)) {
    destroy_display(d);
    return hr;
  }
  d->config = config;
  if (config.back_buffers != 1) return DD_OK;
  hr = config.mode == 1 ? make_full_screen(d) : make_windowed(d);
  if (SUCCEEDED(hr)) hr = read_format(d);
  if (SUCCEEDED(hr) && config.mode == 1) hr = fill_back(d, 0x00FFFFFF);
  if (FAILED(hr)) destroy_display(d);
  return hr;
}

int32_t resize_display(TZenDDraw*& d, const TDisplayConfig& config, const char* name) {
  if (!d || !d->initialised) return init_display(d, config, name);
  if (same_configuration(d->config, config) && same_name(d->name, name) && d->back) return DD_OK;
  if (d->copy && config.mode == 1) return kMissing;  // a copy cannot own a flipping chain
  if (!d->direct_draw) return kNoDirectDraw;
  release_back(d);
  d->config = config;
  set_name(d, name);
  if (config.back_buffers != 1) return DD_OK;
  if (config.mode != 1 && !d->primary && !d->copy) {
    // Made with another back-buffer count: nothing but the DirectDraw object
    // exists yet, so this is the whole windowed set-up.
    HRESULT hr = make_windowed(d);
    if (SUCCEEDED(hr)) hr = read_format(d);
    if (FAILED(hr)) destroy_display(d);
    return hr;
  }
  if (config.mode != 1) {
    HRESULT hr = make_windowed_back(d);
    if (SUCCEEDED(hr) && d->bits_per_pixel == 8 && d->palette) surface2(d->back)->SetPalette(palette(d->palette));
    if (FAILED(hr)) release_back(d);
    return hr;
  }
  // Full screen: the old chain and its clipper go first, then a new one.
  if (d->primary && d->primary_clipper) surface2(d->primary)->SetClipper(nullptr);
  release_field<IDirectDrawClipper>(d->primary_clipper);
  release_field<IDirectDrawSurface2>(d->primary);
  HRESULT hr = make_full_screen(d);
  if (SUCCEEDED(hr)) hr = read_format(d);
  if (SUCCEEDED(hr)) hr = fill_back(d, 0x00FFFFFF);
  d->initialised = 1;
  if (FAILED(hr)) destroy_display(d);
  return hr;
}

}  // namespace zenkrn::display

namespace d = zenkrn::display;
using d::guarded;

extern "C" {

int32_t ZENCALL DDInit(TZenDDraw** display, const TDisplayConfig* config, const char* name) {
  if (!display || !config) return d::kMissing;
  return guarded([&] { return d::init_display(*display, *config, name); });
}

int32_t ZENCALL DDResize(TZenDDraw** display, const TDisplayConfig* config, const char* name) {
  if (!display || !config) return d::kMissing;
  return guarded([&] { return d::resize_display(*display, *config, name); });
}

void ZENCALL DDDestroy(TZenDDraw** display) {
  if (display) d::destroy_display(*display);
}

int32_t ZENCALL InitZentrov32(TZenDDraw** display, const TDisplayConfig* config, const char* name) {
  return DDInit(display, config, name);
}

void ZENCALL DestroyZentrov32(TZenDDraw** display) { DDDestroy(display); }

int32_t ZENCALL CopyZenDDraw(TZenDDraw* source, TZenDDraw** copy) {
  if (!source || !copy) return d::kMissing;
  return guarded([&] {
    TZenDDraw* c = new TZenDDraw();
    c->bits_per_pixel = source->bits_per_pixel;
    c->pixel_format = source->pixel_format;
    c->palette_source = source->palette_source;
    c->initialised = source->initialised;
    c->direct_draw = source->direct_draw;
    c->primary = source->primary;
    c->primary_clipper = source->primary_clipper;
    c->palette = source->palette;
    c->config = source->config;
    c->scale = source->scale;
    c->last_present_result = source->last_present_result;
    c->copy = 1;
    try {
      c->name = d::copy_name(source->name);
    } catch (...) {
      delete c;
      throw;
    }
    *copy = c;
    return 0;
  });
}

int32_t ZENCALL SetDisplayMode(int32_t width, int32_t height, int32_t bits_per_pixel) {
  IDirectDraw* dd = nullptr;
  HRESULT hr = DirectDrawCreate(nullptr, &dd, nullptr);
  if (FAILED(hr)) return hr;
  dd->SetDisplayMode(width, height, bits_per_pixel);
  return static_cast<int32_t>(dd->Release());
}

int32_t ZENCALL SetClipListBackSurface(TZenDDraw* display, TZenRect* rect) {
  if (!display || !display->back_clipper || !rect) return d::kMissing;
  *rect = d::clamp_to_surface(*rect, display->config.width, display->config.height);
  display->clip = *rect;
  return d::set_clip_rect(d::clipper(display->back_clipper), *rect, display->config.width, display->config.height);
}

int32_t ZENCALL SetClipListBackSurfaceToWhole(TZenDDraw* display) {
  if (!display || !display->back_clipper) return d::kMissing;
  return d::clip_to_whole(display);
}

int32_t ZENCALL DDGetDCPrim(TZenDDraw* display, void** dc) {
  if (!display || !display->primary || !dc) return d::kMissing;
  return d::surface2(display->primary)->GetDC(reinterpret_cast<HDC*>(dc));
}

int32_t ZENCALL DDReleaseDCPrim(TZenDDraw* display, void* dc) {
  if (!display || !display->primary) return d::kMissing;
  return d::surface2(display->primary)->ReleaseDC(static_cast<HDC>(dc));
}

int32_t ZENCALL DDGetDCBack(TZenDDraw* display, void** dc, int32_t) {
  if (!display || !display->back || !dc) return d::kMissing;
  return d::surface2(display->back)->GetDC(reinterpret_cast<HDC*>(dc));
}

int32_t ZENCALL DDReleaseDCBack(TZenDDraw* display, void* dc, int32_t) {
  if (!display || !display->back) return d::kMissing;
  return d::surface2(display->back)->ReleaseDC(static_cast<HDC>(dc));
}

}  // extern "C"
