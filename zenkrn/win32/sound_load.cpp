// The sound object's part of unloading zenkrn.dll: the kernel's reference is
// released, unless the process is ending (DirectSound may be gone by then).
#include "library.h"
#include "platform/thread.h"

namespace {

struct SoundUnload {
  SoundUnload() { zenkrn::library(); }  // made first, so it outlives this object
  ~SoundUnload() {
    try {
      if (!platform::process_is_ending()) zenkrn::library().sound.release();
    } catch (...) {
    }
  }
};

SoundUnload sound_unload;

}  // namespace
