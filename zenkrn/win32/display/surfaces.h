// DirectDraw helpers shared by the display and the bitmap store: the
// interfaces behind the records' untyped fields, off-screen surfaces with
// their memory fall-back, clip lists.
#pragma once

#include <windows.h>
#include <ddraw.h>

#include <cstdint>

#include "zenkrn.h"

namespace zenkrn::display {

constexpr int32_t kMissing = 10;       // display, surface or entry missing; or a failure inside
constexpr int32_t kNoDirectDraw = 12;  // the display has no DirectDraw object

// Runs an export's body; whatever it throws becomes kMissing.
template <class F>
int32_t guarded(F f) {
  try {
    return f();
  } catch (...) {
    return kMissing;
  }
}

// A record field that holds an interface.
template <class T>
void release_field(void*& field) {
  if (field) static_cast<T*>(field)->Release();
  field = nullptr;
}

inline IDirectDraw2* direct_draw(const TZenDDraw* d) { return static_cast<IDirectDraw2*>(d->direct_draw); }
inline IDirectDrawSurface2* surface2(void* p) { return static_cast<IDirectDrawSurface2*>(p); }
inline IDirectDrawClipper* clipper(void* p) { return static_cast<IDirectDrawClipper*>(p); }
inline IDirectDrawPalette* palette(void* p) { return static_cast<IDirectDrawPalette*>(p); }

// One surface of w x h with these capabilities, as its second interface.
HRESULT create_surface(IDirectDraw2* dd, int32_t width, int32_t height, DWORD caps, IDirectDrawSurface2** out);
// The windowed primary: the screen itself, so no size is given (Wine would
// otherwise make a primary of the size asked for).
HRESULT create_primary(IDirectDraw2* dd, IDirectDrawSurface2** out);
// Off-screen-plain (video allowed) or system memory, then once more with
// off-screen-plain plus system memory.
HRESULT create_offscreen(IDirectDraw2* dd, int32_t width, int32_t height, bool video_allowed,
                         IDirectDrawSurface2** out);
// Takes over s and answers its second interface.
HRESULT to_surface2(IDirectDrawSurface* s, IDirectDrawSurface2** out);

// A clip list of exactly rect, bounded by (0, 0, width, height).
HRESULT set_clip_rect(IDirectDrawClipper* clipper, const TZenRect& rect, int32_t width, int32_t height);
// The back clipper's list set to the whole back surface, and the display's clip rectangle with it.
HRESULT clip_to_whole(TZenDDraw* display);

// A palette made of the first 255 entries of the system palette (8-bit + initialise).
HRESULT create_palette(IDirectDraw2* dd, const PALETTEENTRY* entries, IDirectDrawPalette** out);

}  // namespace zenkrn::display
