// Blit blends between two surfaces, walked in bands of ten rows so that no
// surface stays locked for long. The surfaces themselves belong to the
// display engine; the blend sees them only through the small interface here.
#pragma once

#include <cstdint>

#include "blend/blend.h"

namespace zenkrn::blend {

struct SurfaceRect {
  int32_t left, top, right, bottom;  // right and bottom exclusive
};

// What a successful lock hands out: the first pixel of the locked rectangle
// and the distance in bytes from one row to the next.
struct SurfaceLock {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
};

// A surface whose pixels can be reached by locking a rectangle. lock waits
// while the surface is busy; it answers false when the rectangle cannot be
// locked (lost surface, rectangle outside, ...).
class LockableSurface {
 public:
  virtual bool lock(const SurfaceRect& rect, bool read_only, SurfaceLock& out) = 0;
  virtual void unlock(const SurfaceLock& lock) = 0;

 protected:
  ~LockableSurface() = default;
};

// How the surface handles that the host passes to the exports are locked.
// The display engine installs one in the library state; until it does, the
// surface blends do nothing.
class SurfaceHandles {
 public:
  virtual bool lock(void* surface, const SurfaceRect& rect, bool read_only, SurfaceLock& out) = 0;
  virtual void unlock(void* surface, const SurfaceLock& lock) = 0;

 protected:
  ~SurfaceHandles() = default;
};

// Library-wide state of the blend routines.
struct BlendState {
  SurfaceHandles* surfaces = nullptr;
};

// One handle seen through SurfaceHandles as a LockableSurface.
class HandleSurface final : public LockableSurface {
 public:
  HandleSurface(SurfaceHandles& handles, void* surface) : handles_(handles), surface_(surface) {}
  bool lock(const SurfaceRect& rect, bool read_only, SurfaceLock& out) override {
    return handles_.lock(surface_, rect, read_only, out);
  }
  void unlock(const SurfaceLock& lock) override { handles_.unlock(surface_, lock); }

 private:
  SurfaceHandles& handles_;
  void* surface_;
};

// The blend level of a blit mode: trunc((mode - 100) * 0.64) in floating
// point. Modes 99..101 give 0, 150 gives 32, 199 gives 63; the result is
// outside 0..63 (and then changes nothing) for 98 and below, 200 and above.
int32_t level_from_mode(int32_t mode);

// Mixes the source rectangle of source into dest at (x, y) with the level of
// mode, ten rows at a time: each band locks the source rows read-only and
// the matching destination rows, blends, and unlocks both. A band that
// cannot be locked on either side is skipped.
void blend_surface(PixelFormat format, LockableSurface& source, LockableSurface& dest, int32_t x,
                   int32_t y, const SurfaceRect& source_rect, int32_t mode);

}  // namespace zenkrn::blend
