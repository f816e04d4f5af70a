// Blits onto the back surface: fast and stretched, keyed and blended, from
// entries or from the caller's own surfaces; pixel reads and filled or tinted
// rectangles.
#include <cstring>

#include "blend/blend.h"
#include "blend/blend_surface.h"
#include "draw.h"
#include "display/colour.h"
#include "display/entry.h"
#include "display/geometry.h"
#include "library.h"
#include "store.h"
#include "surfaces.h"

namespace zenkrn::display {
namespace {

// These codes share the return channel with DirectDraw's HRESULTs. They are positive, so FAILED()
// is false for them, and a caller has to compare the result with 0 to notice them.
constexpr int32_t kMissingEntry = 11;
constexpr int32_t kNoBack = 12;
// Tells a blit that was clipped away entirely from one that drew; bit_blt_fast returns it when
// clip_blit leaves no overlap.
constexpr int32_t kNothingVisible = 13;

#if defined(__i386__)
// The effect record's size the host's DirectDraw expects (32-bit layout).
static_assert(sizeof(DDBLTFX) == 100, "DDBLTFX is 100 bytes in the 32-bit build");
#endif

}  // namespace

RECT win_rect(const TZenRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

namespace {

// Gives null both for a null entry and for one that is not a surface, such as a memory context, so
// callers test a single pointer to cover both cases.
IDirectDrawSurface2* entry_surface(const TBitmapEntry* e) {
  return e && e->kind == TBitmapEntry::kSurface ? surface2(e->surface) : nullptr;
}

// The key stays set on the source after the blit.
void set_key(IDirectDrawSurface2* source, uint32_t key) {
  // Low and high ends are equal, so exactly one colour is transparent rather than a range.
  DDCOLORKEY k{key, key};
  source->SetColorKey(DDCKEY_SRCBLT, &k);
}

// The host reads the pointer's position and writes it back after these blits
// (it makes the system redraw the pointer over the new pixels).
void nudge_pointer() {
  POINT p;
  if (GetCursorPos(&p)) SetCursorPos(p.x, p.y);
}

// BltFast neither scales nor clips: the drawn size is that of the source rectangle, and a
// destination running off the surface makes the call fail. A caller that may cross an edge has to
// trim first, as bit_blt_fast does.
int32_t fast(TZenDDraw* d, IDirectDrawSurface2* source, int32_t x, int32_t y, const TZenRect& from,
             int32_t mode, uint32_t key) {
  RECT r = win_rect(from);
  DWORD flags = DDBLTFAST_WAIT;
  if (mode == 1) {
    set_key(source, key);
    flags |= DDBLTFAST_SRCCOLORKEY;
  } else {
    flags |= DDBLTFAST_NOCOLORKEY;
  }
  return surface2(d->back)->BltFast(x, y, source, &r, flags);
}

}  // namespace

// The blend of the display's layout, or none (then a plain copy is drawn).
bool blend_format(int32_t depth, int32_t pixel_format, blend::PixelFormat& out) {
  switch (depth) {
    case 16:
      if (pixel_format != 15 && pixel_format != 16) return false;
      out = pixel_format == 15 ? blend::PixelFormat::Rgb555 : blend::PixelFormat::Rgb565;
      return true;
    case 24: out = blend::PixelFormat::Rgb888; return true;
    case 32: out = blend::PixelFormat::Rgbx8888; return true;
    default: return false;
  }
}

void tint_back(TZenDDraw* d, const TZenRect& rect, uint32_t colour, int32_t level) {
  blend::PixelFormat format;
  // An empty or inverted rectangle leaves here, before the lock, so blend_rect gets only positive
  // sizes.
  if (!d->back || !blend_format(d->bits_per_pixel, d->pixel_format, format) || rect.right <= rect.left ||
      rect.bottom <= rect.top)
    return;
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  RECT r = win_rect(rect);
  IDirectDrawSurface2* back = surface2(d->back);
  // Locking just the rectangle makes lpSurface point at its top left pixel, so blend_rect needs a
  // size but no offset: {10, 20, 110, 70} becomes 100 by 50. lPitch is still the stride of the
  // whole surface.
  if (FAILED(back->Lock(&r, &desc, DDLOCK_WAIT, nullptr)) || !desc.lpSurface) return;
  blend::blend_rect(format, level, static_cast<uint8_t*>(desc.lpSurface), rect.right - rect.left,
                    rect.bottom - rect.top, static_cast<int32_t>(desc.lPitch), colour);
  back->Unlock(desc.lpSurface);
}

void blend_onto_back(TZenDDraw* d, IDirectDrawSurface2* source, blend::PixelFormat format, int32_t x, int32_t y,
                     const TZenRect& from, int32_t mode) {
  blend::SurfaceHandles* handles = library().blend.surfaces;
  // The blend reaches surfaces through this shared handle table; without one nothing is drawn and
  // the caller is not told.
  if (!handles) return;
  blend::HandleSurface s(*handles, source), back(*handles, d->back);
  blend::blend_surface(format, s, back, x, y, {from.left, from.top, from.right, from.bottom}, mode);
}

namespace {

// _DDBitBltFast's kind-0 path; depth decides between copy and blend.
int32_t fast_any_mode(TZenDDraw* d, IDirectDrawSurface2* source, int32_t depth, int32_t x, int32_t y,
                      const TZenRect& from, int32_t mode, uint32_t key) {
  if (mode == 0 || mode == 1) return fast(d, source, x, y, from, mode, key);
  if (mode < 2) return 0;
  // These depths have no blend format, so a blend mode falls back to a plain copy. Passing mode 0
  // also means the key is ignored.
  if (depth == 1 || depth == 4 || depth == 8) return fast(d, source, x, y, from, 0, key);
  blend::PixelFormat format;
  // A 16-bit source on a display of neither 16-bit layout: 5-6-5 is assumed.
  if (depth == 16) {
    format = d->pixel_format == 15 ? blend::PixelFormat::Rgb555 : blend::PixelFormat::Rgb565;
  } else if (!blend_format(depth, d->pixel_format, format)) {
    return 0;
  }
  blend_onto_back(d, source, format, x, y, from, mode);
  return 0;
}

int32_t stretch(TZenDDraw* d, IDirectDrawSurface2* source, const TZenRect& from, const TZenRect& to, int32_t mode,
                uint32_t key) {
  IDirectDrawSurface2* back = surface2(d->back);
  // The clipper is attached only for the length of this call, so the stretched Blt is cut to its
  // region without the rectangles being trimmed here.
  back->SetClipper(clipper(d->back_clipper));
  RECT s = win_rect(from), t = win_rect(to);
  if (mode == 1) {
    set_key(source, key);
    back->Blt(&t, source, &s, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
  } else if (mode == 0) {
    back->Blt(&t, source, &s, DDBLT_WAIT, nullptr);
  }
  // The clipper must come off again: BltFast refuses a destination that has one attached, so the
  // fast paths would fail after a stretched blit.
  return back->SetClipper(nullptr);
}

// A memory-context entry stretched into the back surface's context, inside
// the clip rectangle.
int32_t stretch_gdi(TZenDDraw* d, const TBitmapEntry* e, const TZenRect& from, const TZenRect& to) {
  HDC dc = nullptr;
  // A surface stays locked while its device context is out, so each successful GetDC here must
  // reach ReleaseDC before the next blit to the back surface.
  HRESULT hr = surface2(d->back)->GetDC(&dc);
  if (FAILED(hr)) return hr;
  HRGN region = CreateRectRgn(d->clip.left, d->clip.top, d->clip.right, d->clip.bottom);
  // SelectClipRgn takes a copy of the region, so this function still owns the original and deletes
  // it below.
  SelectClipRgn(dc, region);
  StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, static_cast<HDC>(e->dc), from.left,
             from.top, from.right - from.left, from.bottom - from.top, SRCCOPY);
  // Removes the clip before the context is handed back, so it cannot carry over to later drawing.
  SelectClipRgn(dc, nullptr);
  DeleteObject(region);
  return surface2(d->back)->ReleaseDC(dc);
}

// Copies one to one at x, y. Unlike stretch_gdi it selects no clip region, so d->clip does not
// limit it.
int32_t copy_gdi(TZenDDraw* d, const TBitmapEntry* e, int32_t x, int32_t y, const TZenRect& from) {
  HDC dc = nullptr;
  HRESULT hr = surface2(d->back)->GetDC(&dc);
  if (FAILED(hr)) return hr;
  BitBlt(dc, x, y, from.right - from.left, from.bottom - from.top, static_cast<HDC>(e->dc), from.left, from.top,
         SRCCOPY);
  return surface2(d->back)->ReleaseDC(dc);
}

int32_t bit_blt_fast(TZenDDraw* d, TBitmapEntry* e, const TZenRect* source, const TZenRect* dest, int32_t mode,
                     uint32_t key) {
  if (!d || !d->back) return kMissing;
  IDirectDrawSurface2* s = entry_surface(e);
  if (!s || !source || !dest) return kMissingEntry;
  check_lost_surfaces(d);
  if (mode != 0 && mode != 1) return 0;
  // Clipping works on copies, so the caller's rectangles stay as they were. Afterwards only the
  // top left of the destination is used, since BltFast takes its size from the source.
  TZenRect to = *dest, from = *source;
  if (!clip_blit(d->clip, to, from)) return kNothingVisible;
  return fast(d, s, to.left, to.top, from, mode, key);
}

int32_t bit_blt(TZenDDraw* d, TBitmapEntry* e, const TZenRect* source, const TZenRect* dest, int32_t mode,
                uint32_t key) {
  if (!d || !d->back) return kMissing;
  if (!e || !source || !dest) return kMissingEntry;
  check_lost_surfaces(d);
  int32_t result = 0;
  // Memory contexts are drawn with a plain SRCCOPY, so mode and key have no effect on them.
  if (e->kind == TBitmapEntry::kMemoryContext) {
    result = stretch_gdi(d, e, *source, *dest);
  } else if (IDirectDrawSurface2* s = entry_surface(e)) {
    result = stretch(d, s, *source, *dest, mode, key);
  } else {
    return kMissingEntry;
  }
  nudge_pointer();
  return result;
}

// Reads one pixel of a locked surface of that depth.
uint32_t pixel_at(const DDSURFACEDESC& desc, int32_t depth, int32_t x, int32_t y) {
  // Rows are lPitch bytes apart, which can be more than width times pixel size. The offset is
  // computed signed and in pointer width.
  const uint8_t* row = static_cast<const uint8_t*>(desc.lpSurface) + static_cast<ptrdiff_t>(y) * desc.lPitch;
  switch (depth) {
    case 8: return row[x];
    case 16: {
      uint16_t v;
      // memcpy reads the pixel without assuming alignment or breaking the aliasing rules.
      std::memcpy(&v, row + 2 * x, 2);
      return v;
    }
    // The lowest byte comes first: bytes 0x10, 0x20, 0x30 give 0x302010.
    case 24: return row[3 * x] + 256u * row[3 * x + 1] + 65536u * row[3 * x + 2];
    case 32: {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
    default: return 0;
  }
}

// depth 0: the surface's own.
int32_t get_pixel(IDirectDrawSurface2* s, int32_t depth, int32_t x, int32_t y, uint32_t* value) {
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  // The whole surface is locked, so x and y are surface coordinates and the descriptor supplies
  // the size for the bounds check below.
  HRESULT hr = s->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
  if (FAILED(hr)) return hr;
  if (x < 0 || y < 0 || x >= static_cast<int32_t>(desc.dwWidth) || y >= static_cast<int32_t>(desc.dwHeight)) {
    // The range check comes after the lock, so this exit has to unlock too; value is left
    // unwritten.
    s->Unlock(desc.lpSurface);
    return kMissing;
  }
  if (depth == 0) depth = static_cast<int32_t>(desc.ddpfPixelFormat.dwRGBBitCount);
  // The pixel has to be read before Unlock, because lpSurface is valid only while the lock is
  // held.
  const uint32_t v = pixel_at(desc, depth, x, y);
  if (value) *value = v;
  return s->Unlock(desc.lpSurface);
}

}  // namespace
}  // namespace zenkrn::display

namespace d = zenkrn::display;
using d::guarded;

extern "C" {

int32_t ZENCALL DDBitBltFast(TZenDDraw* display, TBitmapEntry* entry, const TZenRect* source, const TZenRect* dest,
                             int32_t mode, uint32_t key) {
  return guarded([&] { return d::bit_blt_fast(display, entry, source, dest, mode, key); });
}

int32_t ZENCALL DDBitBlt(TZenDDraw* display, TBitmapEntry* entry, const TZenRect* source, const TZenRect* dest,
                         int32_t mode, uint32_t key) {
  return guarded([&] { return d::bit_blt(display, entry, source, dest, mode, key); });
}

int32_t ZENCALL DDBitBlt_Surface(TZenDDraw* display, void* surface, const TZenRect* source, const TZenRect* dest,
                                 int32_t mode, uint32_t key) {
  return guarded([&] {
    if (!display || !display->back) return d::kMissing;
    if (!surface || !source || !dest) return d::kMissingEntry;
    // The surface goes straight to stretch, so check_lost_surfaces is not run on this path as it
    // is in DDBitBlt.
    const int32_t result = d::stretch(display, d::surface2(surface), *source, *dest, mode, key);
    d::nudge_pointer();
    return result;
  });
}

int32_t ZENCALL DDBlt(TZenDDraw* display, TBitmapEntry* entry, const TZenRect* dest, int32_t mode, uint32_t key) {
  return guarded([&] {
    if (!display || !display->back) return d::kMissing;
    if (!entry || !dest) return d::kMissingEntry;
    // Other kinds of entry are skipped and still report 0.
    if (entry->kind != TBitmapEntry::kSurface) return 0;
    const TZenRect whole{0, 0, entry->width, entry->height};
    // An unscaled draw can use BltFast: a 64 by 32 entry drawn to {10, 10, 74, 42} matches. A
    // different size, or mode 2, goes to bit_blt.
    if (dest->right - dest->left == entry->width && dest->bottom - dest->top == entry->height && mode != 2)
      return d::bit_blt_fast(display, entry, &whole, dest, mode, key);
    return d::bit_blt(display, entry, &whole, dest, mode, key);
  });
}

int32_t ZENCALL _DDBitBltFast(TZenDDraw* display, TBitmapEntry* entry, const int32_t* x, const int32_t* y,
                              const TZenRect* source, int32_t mode, uint32_t key) {
  return guarded([&] {
    if (!display || !display->back) return d::kMissing;
    if (!entry || !x || !y || !source) return d::kMissingEntry;
    d::check_lost_surfaces(display);
    int32_t result = 0;
    if (entry->kind == TBitmapEntry::kMemoryContext) {
      result = d::copy_gdi(display, entry, *x, *y, *source);
    } else if (IDirectDrawSurface2* s = d::entry_surface(entry)) {
      // The entry's own depth, not the display's, decides between copy and blend here.
      result = d::fast_any_mode(display, s, entry->bits_per_pixel, *x, *y, *source, mode, key);
    }
    d::nudge_pointer();
    return result;
  });
}

int32_t ZENCALL _DDBitBltFast_Surface(TZenDDraw* display, void* surface, const int32_t* x, const int32_t* y,
                                      const TZenRect* source, int32_t mode, uint32_t key) {
  return guarded([&] {
    if (!display || !display->back) return d::kMissing;
    if (!surface || !x || !y || !source) return d::kMissingEntry;
    // A bare surface has no entry to give its depth, so the display's is used. On an 8-bit display
    // modes from 2 up therefore become plain copies.
    const int32_t result = d::fast_any_mode(display, d::surface2(surface), display->bits_per_pixel, *x, *y,
                                            *source, mode, key);
    d::nudge_pointer();
    return result;
  });
}

int32_t ZENCALL DDGetPixel(TBitmapEntry* entry, int32_t x, int32_t y, uint32_t* value) {
  return guarded([&] {
    if (!entry) return d::kMissingEntry;
    // No pixel is read from a memory context; the call succeeds with the value 0.
    if (entry->kind == TBitmapEntry::kMemoryContext) {
      if (value) *value = 0;
      return 0;
    }
    IDirectDrawSurface2* s = d::entry_surface(entry);
    if (!s) return d::kMissingEntry;
    return d::get_pixel(s, entry->bits_per_pixel, x, y, value);
  });
}

int32_t ZENINTERNALCALL DDGetPixel_Surface(void* surface, int32_t x, int32_t y, uint32_t* value) {
  return guarded([&] {
    if (!surface) return d::kMissingEntry;
    // Depth 0 makes get_pixel take the bit count from the locked surface's descriptor.
    return d::get_pixel(d::surface2(surface), 0, x, y, value);
  });
}

int32_t ZENCALL DDRectangle(TZenDDraw* display, const TZenRect* rect, uint32_t colour) {
  return guarded([&] {
    if (!display) return d::kMissing;
    if (!display->back) return d::kNoBack;
    if (!rect) return d::kMissing;
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    // DirectDraw checks dwSize to recognise the structure, so it is set after the clearing and
    // before Blt.
    fx.dwSize = sizeof fx;
    // A colour fill writes raw pixel values, so the colour is first converted to the display's
    // layout.
    fx.dwFillColor = d::surface_colour(display->pixel_format, display->bits_per_pixel, colour);
    RECT r = d::win_rect(*rect);
    return static_cast<int32_t>(
        d::surface2(display->back)->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx));
  });
}

int32_t ZENCALL DDRectangleBlend(TZenDDraw* display, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 uint32_t colour, int32_t level) {
  // The guarded result is dropped: the caller gets 0 even when tint_back draws nothing.
  guarded([&] {
    if (display) d::tint_back(display, {left, top, right, bottom}, colour, level);
    return 0;
  });
  return 0;
}

}  // extern "C"
