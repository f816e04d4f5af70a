/*
 * Builds DirectDraw surfaces, clip lists and palettes for the display and the store. The surface
 * creators fill a zeroed description and end in create_from, which trades the first interface for
 * the second through to_surface2. They null the result before anything can fail, and failures come
 * back as plain HRESULTs.
 */
#include "surfaces.h"

#include <cstring>

namespace zenkrn::display {

// QueryInterface adds its own reference, so after the Release only the one in out is left. If the
// query failed, the Release frees the surface.
HRESULT to_surface2(IDirectDrawSurface* s, IDirectDrawSurface2** out) {
  *out = nullptr;
  const HRESULT hr = s->QueryInterface(IID_IDirectDrawSurface2, reinterpret_cast<void**>(out));
  s->Release();
  return hr;
}

namespace {

HRESULT create_from(IDirectDraw2* dd, DDSURFACEDESC& desc, IDirectDrawSurface2** out) {
  IDirectDrawSurface* s = nullptr;
  const HRESULT hr = dd->CreateSurface(&desc, &s, nullptr);
  if (FAILED(hr)) return hr;
  return to_surface2(s, out);
}

}  // namespace

HRESULT create_surface(IDirectDraw2* dd, int32_t width, int32_t height, DWORD caps, IDirectDrawSurface2** out) {
  *out = nullptr;
  // Checked before the casts below, which would turn -1 into 4294967295.
  if (width <= 0 || height <= 0) return DDERR_INVALIDPARAMS;
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddsCaps.dwCaps = caps;
  return create_from(dd, desc, out);
}

HRESULT create_primary(IDirectDraw2* dd, IDirectDrawSurface2** out) {
  *out = nullptr;
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  return create_from(dd, desc, out);
}

HRESULT create_offscreen(IDirectDraw2* dd, int32_t width, int32_t height, bool video_allowed,
                         IDirectDrawSurface2** out) {
  const HRESULT hr =
      create_surface(dd, width, height, video_allowed ? DDSCAPS_OFFSCREENPLAIN : DDSCAPS_SYSTEMMEMORY, out);
  if (SUCCEEDED(hr)) return hr;
  return create_surface(dd, width, height, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, out);
}

HRESULT set_clip_rect(IDirectDrawClipper* clipper, const TZenRect& rect, int32_t width, int32_t height) {
  // GDI region data is a header followed directly by its rectangles; this lays out exactly one.
  struct {
    RGNDATAHEADER header;
    RECT rect;
  } list;
  std::memset(&list, 0, sizeof list);
  list.header.dwSize = sizeof(RGNDATAHEADER);
  list.header.iType = RDH_RECTANGLES;
  list.header.nCount = 1;
  list.header.nRgnSize = sizeof(RECT);
  list.header.rcBound = {0, 0, width, height};
  list.rect = {rect.left, rect.top, rect.right, rect.bottom};
  return clipper->SetClipList(reinterpret_cast<RGNDATA*>(&list), 0);
}

HRESULT clip_to_whole(TZenDDraw* display) {
  const TZenRect whole{0, 0, display->config.width, display->config.height};
  // The rectangle is recorded whatever the clipper answers; swap_windowed uses it as the area to
  // present.
  display->clip = whole;
  return set_clip_rect(clipper(display->back_clipper), whole, whole.right, whole.bottom);
}

HRESULT create_palette(IDirectDraw2* dd, const PALETTEENTRY* entries, IDirectDrawPalette** out) {
  *out = nullptr;
  PALETTEENTRY all[256];
  std::memset(all, 0, sizeof all);
  // 255 is a count: indexes 0 to 254 are copied and index 255 stays zeroed, which is black.
  std::memcpy(all, entries, 255 * sizeof(PALETTEENTRY));
  return dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE, all, out, nullptr);
}

}  // namespace zenkrn::display
