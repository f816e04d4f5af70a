// Creating the system's DirectSound object, without the system headers: the
// interfaces themselves are in platform/direct_sound.h.
#pragma once
#include <cstdint>

struct IDirectSound;

namespace platform {

// Creates a DirectSound object on the default device (the system's
// DirectSoundCreate, loaded when first needed); its result. Natively there
// is no device: DSERR_NODRIVER.
std::int32_t create_direct_sound(IDirectSound** object);

}  // namespace platform
