// The display engine's part of loading and unloading zenkrn.dll: the blend
// routines learn to lock the display's surfaces, and the imaging kit's
// modules are freed at the end.
#include "blend/blend_surface.h"
#include "kit.h"
#include "library.h"
#include "platform/thread.h"
#include "surfaces.h"

#include <cstring>

namespace zenkrn::display {
namespace {

// The surface handles the host passes to BlendSurface15..32 are the
// display's IDirectDrawSurface2 interfaces.
class DirectDrawSurfaces final : public blend::SurfaceHandles {
 public:
  bool lock(void* surface, const blend::SurfaceRect& rect, bool read_only, blend::SurfaceLock& out) override {
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    const DWORD flags = DDLOCK_WAIT | (read_only ? DDLOCK_READONLY : 0);
    if (FAILED(surface2(surface)->Lock(&r, &desc, flags, nullptr)) || !desc.lpSurface) return false;
    out.bits = static_cast<uint8_t*>(desc.lpSurface);
    out.pitch = static_cast<int32_t>(desc.lPitch);
    return true;
  }
  void unlock(void* surface, const blend::SurfaceLock& lock) override { surface2(surface)->Unlock(lock.bits); }
};

DirectDrawSurfaces direct_draw_surfaces;

struct DisplayLoad {
  DisplayLoad() { library().blend.surfaces = &direct_draw_surfaces; }
  ~DisplayLoad() {
    try {
      library().blend.surfaces = nullptr;
      // At process end the kit's modules go with the process.
      if (!platform::process_is_ending()) free_kit(library().display);
    } catch (...) {
    }
  }
};

DisplayLoad display_load;

}  // namespace
}  // namespace zenkrn::display
