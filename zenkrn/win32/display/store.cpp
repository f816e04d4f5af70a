// The bitmap and surface store: reference-counted entries of a display,
// loaded bitmaps shared by key, snapshots of the back surface, the reload
// of lost surfaces, and surface locks.
#include <cstdint>
#include <cstring>
#include <memory>

#include "display/entry.h"
#include "display/entry_list.h"
#include "library.h"
#include "loader.h"
#include "store.h"
#include "surfaces.h"
#include "zenkrn.h"

namespace zenkrn::display {
namespace {

#if defined(__i386__)
// DDAddBitmap takes TBitmapLoadParams by value, so on 32-bit x86 its size is part of the call
// itself.
static_assert(sizeof(TBitmapLoadParams) == 48 && sizeof(TBitmapRequest) == 24, "the 32-bit load records");
#endif

// Copies bitmap into the surface at (0, 0) through GDI.
HRESULT copy_bitmap(IDirectDrawSurface2* surface, HBITMAP bitmap, int32_t width, int32_t height) {
  HDC source = CreateCompatibleDC(nullptr);
  if (!source) return DDERR_GENERIC;
  HGDIOBJ old = SelectObject(source, bitmap);
  HDC dc = nullptr;
  const HRESULT hr = surface->GetDC(&dc);
  if (SUCCEEDED(hr)) {
    BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
    surface->ReleaseDC(dc);
  }
  // The bitmap is deselected before the context goes, also when GetDC failed, so that its owner
  // can still delete it.
  SelectObject(source, old);
  DeleteDC(source);
  return hr;
}

void free_entry(TZenDDraw* display, TBitmapEntry* e) {
  if (e->kind == TBitmapEntry::kSurface) {
    // DDAttachPal compares this pointer to skip work. Left behind it would dangle, and a new entry
    // at the same address would pass for the one already attached.
    if (e->palette && display->palette_source == e) display->palette_source = nullptr;
    release_field<IDirectDrawPalette>(e->palette);
    release_field<IDirectDrawSurface2>(e->surface);
  } else {
    // The context's first bitmap and palette are selected back before the deletes, because GDI
    // does not delete an object that is still selected.
    SelectObject(static_cast<HDC>(e->dc), static_cast<HGDIOBJ>(e->previous_bitmap));
    if (e->previous_palette) SelectPalette(static_cast<HDC>(e->dc), static_cast<HPALETTE>(e->previous_palette), FALSE);
    if (e->held_bitmap) DeleteObject(static_cast<HGDIOBJ>(e->held_bitmap));
    if (e->held_palette) DeleteObject(static_cast<HGDIOBJ>(e->held_palette));
    DeleteDC(static_cast<HDC>(e->dc));
  }
  unlink(display->bitmaps, e);
  delete e;
}

// Drops one reference. From 2 the entry stays and the caller's pointer is left as it was; from 1
// the entry is freed and the pointer nulled. Both answer 0.
int32_t remove_entry(TZenDDraw* display, TBitmapEntry*& entry) {
  if (!entry) return 0;
  if (--entry->references > 0) return 0;
  free_entry(display, entry);
  entry = nullptr;
  return 0;
}

// The value 2 means the back surface and 4 the primary; anything else is an entry pointer, so both
// numbers are tested before it is dereferenced. Null and memory-context entries give null.
IDirectDrawSurface2* surface_of(TZenDDraw* display, void* which) {
  const uintptr_t w = reinterpret_cast<uintptr_t>(which);
  if (w == 2) return surface2(display->back);
  if (w == 4) return surface2(display->primary);
  auto* entry = static_cast<TBitmapEntry*>(which);
  if (!entry || entry->kind != TBitmapEntry::kSurface) return nullptr;
  return surface2(entry->surface);
}

}  // namespace

// Makes an entry from a loaded bitmap: a surface if one can be created, else a memory context. The
// path decides who owns the GDI handles afterwards. A surface gets a copy and the handles stay
// with the caller; a memory context keeps them and nulls the caller's variables. The entry is
// linked last, so a failure leaves the list as it was.
int32_t add_bitmap(TZenDDraw* display, const char* key, const char* base, HBITMAP* bitmap, HPALETTE* pal,
                   TBitmapEntry** out, const TBitmapLoadParams& params) {
  if (!display || !bitmap || !*bitmap || !out) return kMissing;
  if (!display->direct_draw) return kNoDirectDraw;
  BITMAP info;
  if (GetObject(*bitmap, sizeof info, &info) != sizeof info) return kMissing;
  auto e = std::make_unique<TBitmapEntry>();
  e->key = lower_case(key ? key : "");
  e->base = lower_case(base ? base : "");
  e->params = params;
  e->width = info.bmWidth;
  e->height = info.bmHeight;
  e->bits_per_pixel = static_cast<int16_t>(info.bmBitsPixel);

  IDirectDrawSurface2* surface = nullptr;
  if (SUCCEEDED(create_offscreen(direct_draw(display), e->width, e->height, library().display.video_allowed(),
                                 &surface))) {
    e->kind = TBitmapEntry::kSurface;
    e->surface = surface;
    surface->Restore();
    const HRESULT hr = copy_bitmap(surface, *bitmap, e->width, e->height);
    if (FAILED(hr)) {
      release_field<IDirectDrawSurface2>(e->surface);
      return hr;
    }
    // Only an 8-bit display needs a palette. If none can be made the entry is still added, and
    // DDAttachPal answers 2 for it.
    if (display->bits_per_pixel == 8 && pal && *pal) {
      PALETTEENTRY entries[256] = {};
      IDirectDrawPalette* p = nullptr;
      if (GetPaletteEntries(*pal, 0, 255, entries) && SUCCEEDED(create_palette(direct_draw(display), entries, &p)))
        e->palette = p;
    }
  } else {
    // No surface at all: the picture stays in a memory context, which GDI can still draw from.
    e->kind = TBitmapEntry::kMemoryContext;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return kMissing;
    e->dc = dc;
    e->previous_bitmap = SelectObject(dc, *bitmap);
    if (pal && *pal) e->previous_palette = SelectPalette(dc, *pal, FALSE);
    e->held_bitmap = *bitmap;
    *bitmap = nullptr;
    if (pal) {
      e->held_palette = *pal;
      *pal = nullptr;
    }
  }
  e->references = 1;
  link_at_head(display->bitmaps, e.get());
  *out = e.release();
  return 0;
}

// Wraps an existing surface without adding a reference to it or to the palette. On 0 the entry has
// taken both over and free_entry releases them; on any other answer they are still the caller's.
// The key stays empty, so reload_lost_surfaces passes such entries by.
int32_t add_surface(TZenDDraw* display, IDirectDrawSurface2* surface, IDirectDrawPalette* pal, TBitmapEntry** out,
                    bool linked) {
  if (!display || !surface || !out) return kMissing;
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  const HRESULT hr = surface->GetSurfaceDesc(&desc);
  if (FAILED(hr)) return hr;
  auto* e = new TBitmapEntry();
  e->kind = TBitmapEntry::kSurface;
  e->surface = surface;
  e->palette = pal;
  e->width = static_cast<int32_t>(desc.dwWidth);
  e->height = static_cast<int32_t>(desc.dwHeight);
  e->bits_per_pixel = static_cast<int16_t>(display->bits_per_pixel);
  if (linked) link_at_head(display->bitmaps, e);
  *out = e;
  return 0;
}

void reload_lost_surfaces(TZenDDraw* display) {
  if (!display) return;
  if (display->primary) surface2(display->primary)->Restore();
  for (TBitmapEntry* e = display->bitmaps; e; e = e->next) {
    if (e->kind != TBitmapEntry::kSurface || !e->surface) continue;
    IDirectDrawSurface2* s = surface2(e->surface);
    if (s->IsLost() != DDERR_SURFACELOST) continue;
    if (e->key.empty() || !display->name || !*display->name) continue;
    const std::string item(key_file_name(e->key));
    e->params.bitmap = e->params.palette = nullptr;
    // Loading comes before Restore: when it fails the surface stays lost, and the next reload
    // tries it again.
    if (load_bitmap(item.c_str(), display->name, e->params) != 1) continue;
    s->Restore();
    copy_bitmap(s, static_cast<HBITMAP>(e->params.bitmap), e->width, e->height);
    delete_loaded(e->params);
  }
}

int32_t check_lost_surfaces(TZenDDraw* display) {
  auto lost = [](void* s) { return s && surface2(s)->IsLost() == DDERR_SURFACELOST; };
  if (!lost(display->primary) && !lost(display->back)) return 0;
  if (display->config.mode == 0 && display->back) surface2(display->back)->Restore();
  reload_lost_surfaces(display);  // restores the primary first
  // Answered even though the surfaces are back, because Restore returns the memory but not the
  // picture.
  return static_cast<int32_t>(DDERR_SURFACELOST);
}

}  // namespace zenkrn::display

namespace d = zenkrn::display;
using d::guarded;

extern "C" {

int32_t ZENCALL DDAddBitmap(TZenDDraw* display, const char* key, const char* base, void** bitmap, void** palette,
                            TBitmapEntry** entry, TBitmapLoadParams params) {
  return guarded([&] {
    return d::add_bitmap(display, key, base, reinterpret_cast<HBITMAP*>(bitmap), reinterpret_cast<HPALETTE*>(palette),
                         entry, params);
  });
}

int32_t ZENCALL DDAddSurface(TZenDDraw* display, void* surface, void* palette, TBitmapEntry** entry) {
  return guarded([&] { return d::add_surface(display, d::surface2(surface), d::palette(palette), entry, true); });
}

// The entry only borrows the display's back surface and is not linked, so the walk in
// reload_lost_surfaces does not meet it. It has to go through DDRemoveSurfaceFromBackBuffer, since
// DDRemoveBitmap would release the back surface with the last reference.
int32_t ZENCALL DDAddSurfaceFromBackBuffer(TZenDDraw* display, TBitmapEntry** entry) {
  if (!display || !display->back) return d::kMissing;
  return guarded([&] { return d::add_surface(display, d::surface2(display->back), nullptr, entry, false); });
}

int32_t ZENCALL DDRemoveSurfaceFromBackBuffer(TZenDDraw* display, TBitmapEntry** entry) {
  if (!display || !entry || !*entry) return d::kMissing;
  (*entry)->surface = nullptr;  // the display's own back surface stays
  return guarded([&] { return d::remove_entry(display, *entry); });
}

int32_t ZENCALL DDRemoveBitmap(TZenDDraw* display, TBitmapEntry** entry) {
  if (!entry || !*entry) return 0;
  if (!display) return d::kMissing;
  return guarded([&] { return d::remove_entry(display, *entry); });
}

// A memory-context entry lends the context it keeps, which the caller must not delete. A surface
// opens one that must go back through DDReleaseDCSurface, as DirectDraw holds the surface until
// then.
int32_t ZENCALL DDGetDCSurface(TZenDDraw* display, void** dc, TBitmapEntry* entry) {
  if (!display || !entry || !dc) return d::kMissing;
  if (entry->kind == TBitmapEntry::kMemoryContext) {
    *dc = entry->dc;
    return 0;
  }
  if (!entry->surface) return d::kMissing;
  return d::surface2(entry->surface)->GetDC(reinterpret_cast<HDC*>(dc));
}

int32_t ZENCALL DDReleaseDCSurface(TZenDDraw* display, void* dc, TBitmapEntry* entry) {
  if (!display || !entry) return d::kMissing;
  if (entry->kind == TBitmapEntry::kMemoryContext) return 0;
  if (!entry->surface) return d::kMissing;
  return d::surface2(entry->surface)->ReleaseDC(static_cast<HDC>(dc));
}

// Loads the entry's colours into the display's palette and remembers the entry as their source, so
// a second call with it does nothing. Answers 0 also when the display is not 8-bit, and 2 for an
// entry without a palette.
int32_t ZENCALL DDAttachPal(TZenDDraw* display, TBitmapEntry* entry) {
  if (!display) return d::kMissing;
  if (display->bits_per_pixel != 8 || !display->palette) return 0;
  if (!entry) return d::kMissing;
  if (display->palette_source == entry) return 0;
  if (entry->kind != TBitmapEntry::kSurface || !entry->palette) return 2;
  PALETTEENTRY entries[256] = {};
  HRESULT hr = d::palette(entry->palette)->GetEntries(0, 0, 255, entries);
  if (SUCCEEDED(hr)) {
    hr = d::palette(display->palette)->SetEntries(0, 0, 255, entries);
  } else {
    hr = 0;
  }
  display->palette_source = entry;
  return hr;
}

// Answers 1 when a stored entry is shared, 2 when the bitmap was newly loaded and 3 when the
// display has no base name, else a failure code from loading or adding. Success is therefore 1 or
// 2, not 0.
int32_t ZENCALL LoadBitmapToSurface(TZenDDraw* display, TBitmapEntry** entry, const char* file_name,
                                    TBitmapRequest* request) {
  if (!display || !entry || !request) return d::kMissing;
  if (!display->name || !*display->name) return 3;
  return guarded([&] {
    const std::string key = d::entry_key(file_name ? file_name : "", request->width, request->height);
    if (TBitmapEntry* found = d::find_entry(display->bitmaps, key, display->name)) {
      ++found->references;
      request->width = found->width;
      request->height = found->height;
      *entry = found;
      return 1;
    }
    TBitmapLoadParams params{};
    params.source_x = request->source_x;
    params.source_y = request->source_y;
    params.width = request->width;
    params.height = request->height;
    params.resize_method = request->resize_method;
    params.flags = request->flags;
    const int32_t loaded = d::load_bitmap(file_name, display->name, params);
    if (loaded != 1) return loaded;
    void* bitmap = params.bitmap;
    void* palette = params.palette;
    // The entry stores a copy of params, so the handles are moved out first; otherwise it would
    // keep handles that are deleted below.
    params.bitmap = params.palette = nullptr;
    int32_t result;
    try {
      result = DDAddBitmap(display, key.c_str(), display->name, &bitmap, &palette, entry, params);
    } catch (...) {
      result = d::kMissing;
    }
    request->width = params.width;
    request->height = params.height;
    // On the surface path, and on failure, add_bitmap left the handles here; on the memory-context
    // path it nulled them and the entry keeps them.
    if (bitmap) DeleteObject(static_cast<HGDIOBJ>(bitmap));
    if (palette) DeleteObject(static_cast<HGDIOBJ>(palette));
    return result == 0 ? 2 : result;
  });
}

// Snapshots a rectangle of the back surface into a new linked entry. For example 10, 20, 110, 70
// gives a surface of 100 by 50; an empty or reversed rectangle is refused by create_surface with
// DDERR_INVALIDPARAMS.
int32_t ZENCALL FillSurfaceWithBackbuffer(TZenDDraw* display, TBitmapEntry** entry, int32_t left, int32_t top,
                                          int32_t right, int32_t bottom) {
  if (!display || !entry || !display->back) return d::kMissing;
  if (!display->direct_draw) return d::kNoDirectDraw;
  return guarded([&] {
    const DWORD caps = zenkrn::library().display.video_allowed() ? DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY
                                                                  : DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface2* s = nullptr;
    HRESULT hr = d::create_surface(d::direct_draw(display), right - left, bottom - top, caps, &s);
    if (FAILED(hr)) return static_cast<int32_t>(hr);
    RECT from{left, top, right, bottom};
    hr = s->BltFast(0, 0, reinterpret_cast<IDirectDrawSurface2*>(display->back), &from, DDBLTFAST_WAIT);
    if (SUCCEEDED(hr)) hr = d::add_surface(display, s, nullptr, entry, true);
    // Tested against 0 because add_surface also has positive failure codes such as kMissing (10),
    // which SUCCEEDED would accept. After a failure no entry owns the surface, so it is released
    // here.
    if (hr != 0) s->Release();
    return static_cast<int32_t>(hr);
  });
}

// Locks rect of the chosen surface and describes it in desc. The lock lasts until
// DDReleaseSurfacePointer gets the same surface and the filled desc, whose pointer Unlock needs.
int32_t ZENCALL DDGetSurfacePointer(TZenDDraw* display, void* which, TZenRect rect, TZenSurfaceDesc* desc,
                                    TPrimaryInfo* info) {
  if (!display || !display->back || !desc) return d::kMissing;
  IDirectDrawSurface2* s = d::surface_of(display, which);
  if (!s) return d::kMissing;
  std::memset(desc, 0, sizeof *desc);
  desc->size = sizeof *desc;
  if (info) *info = {display->bits_per_pixel, display->pixel_format, display->palette_source};
  RECT r{rect.left, rect.top, rect.right, rect.bottom};
  return s->Lock(&r, reinterpret_cast<DDSURFACEDESC*>(desc), DDLOCK_WAIT, nullptr);
}

int32_t ZENCALL DDReleaseSurfacePointer(TZenDDraw* display, void* which, TZenSurfaceDesc desc) {
  if (!display) return d::kMissing;
  IDirectDrawSurface2* s = d::surface_of(display, which);
  if (!s) return 0;
  return s->Unlock(desc.surface);
}

}  // extern "C"
