// Display exports that only read or set fields of the records: no DirectDraw
// call is involved, so they are the same in every build.
#include "display/entry.h"
#include "display/geometry.h"
#include "library.h"
#include "zenkrn.h"

namespace d = zenkrn::display;

namespace {

// Cannot be mistaken for a DirectDraw result, where 0 is success and failures are negative.
constexpr int32_t kMissing = 10;

}  // namespace

extern "C" {

// Both rectangles come by value, so out may point to the variable either was copied from. It
// returns out, null included.
TZenRect* ZENCALL CombineRect(TZenRect* out, TZenRect a, TZenRect b) {
  if (out) *out = d::combine(a, b);
  return out;
}

int32_t ZENCALL RectIsEqual(TZenRect a, TZenRect b) { return d::equal(a, b) ? 1 : 0; }

int32_t ZENCALL DDGetPrimaryInfo(TZenDDraw* display, TPrimaryInfo* info) {
  if (!display || !info) return kMissing;
  *info = {display->bits_per_pixel, display->pixel_format, display->palette_source};
  return 0;
}

int32_t ZENCALL GetClipListBackSurface(TZenDDraw* display, TZenRect* rect) {
  if (!display || !rect) return kMissing;
  *rect = display->clip;
  return 0;
}

int32_t ZENCALL SetDoScale(TZenDDraw* display, int32_t flag) {
  if (!display) return kMissing;
  // Only the low 16 bits count, and the field is stored as 0 or 1: 0x10000 turns scaling off,
  // 0x0100 turns it on.
  display->scale = (flag & 0xFFFF) != 0 ? 1 : 0;
  return 0;
}

void ZENCALL DDAddStageOffset(TZenPoint* previous, TZenDDraw* display, int32_t dx, int32_t dy) {
  if (!display) {
    // Without a display the old offset is reported as (0, 0) rather than left unset.
    if (previous) *previous = {0, 0};
    return;
  }
  // Must be read before the sums below overwrite it.
  if (previous) *previous = {display->config.stage_x, display->config.stage_y};
  // Wraps like the 32-bit sums it stands for, without signed overflow.
  display->config.stage_x = static_cast<int32_t>(static_cast<uint32_t>(display->config.stage_x) + uint32_t(dx));
  // 2147483647 + 1 becomes -2147483648, and negative steps work as well: 10 with dy = -5 gives 5.
  display->config.stage_y = static_cast<int32_t>(static_cast<uint32_t>(display->config.stage_y) + uint32_t(dy));
}

void* ZENCALL DDGetDirectDrawPointer(TZenDDraw* display) { return display ? display->direct_draw : nullptr; }
void* ZENCALL DDGetPrimarySurfacePointer(TZenDDraw* display) { return display ? display->primary : nullptr; }
void* ZENCALL DDGetBackSurfacePointer(TZenDDraw* display) { return display ? display->back : nullptr; }

int32_t ZENCALL DDGetBitmapSize(TBitmapEntry* entry, int32_t* width, int32_t* height) {
  if (!entry) return kMissing;
  // Either pointer may be null when the host wants just one dimension.
  if (width) *width = entry->width;
  if (height) *height = entry->height;
  return 0;
}

// These switches test the low byte alone, unlike SetDoScale: 0x0100 counts as off.
void ZENCALL AllowVideoSurfaces(int32_t flag) { zenkrn::library().display.allow((flag & 0xFF) != 0); }
void ZENCALL ForceVideoSurfaces(int32_t flag) { zenkrn::library().display.force((flag & 0xFF) != 0); }
void ZENCALL UseFullScreenBlt(int32_t flag) { zenkrn::library().display.full_screen_blt = (flag & 0xFF) != 0; }

}  // extern "C"
