#include "platform/direct_sound.h"

namespace platform {

// No sound device natively; tests supply their own object.
std::int32_t create_direct_sound(IDirectSound** object) {
  *object = nullptr;
  return DSERR_NODRIVER;
}

}  // namespace platform
