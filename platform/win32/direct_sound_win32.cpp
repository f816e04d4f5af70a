#include "platform/direct_sound.h"

namespace platform {

// dsound.dll is loaded on the first use, so a host that never plays sound
// never maps it. It stays loaded: objects created from it may outlive any
// one caller.
std::int32_t create_direct_sound(IDirectSound** object) {
  *object = nullptr;
  using Create = HRESULT(WINAPI*)(LPCGUID, IDirectSound**, IUnknown*);
  static HMODULE dsound = LoadLibraryA("dsound.dll");
  if (!dsound) return DSERR_NODRIVER;
  auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(dsound, "DirectSoundCreate")));
  if (!create) return DSERR_NODRIVER;
  return create(nullptr, object, nullptr);
}

}  // namespace platform
