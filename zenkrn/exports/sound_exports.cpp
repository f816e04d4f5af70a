// Sound exports: thin doors onto the library's shared DirectSound object.
#include "library.h"
#include "zenkrn.h"

namespace {

zenkrn::sound::SoundOutput& sound() { return zenkrn::library().sound; }

}  // namespace

extern "C" {

int32_t ZENCALL DSInit(void* window, uint32_t level, uint32_t speaker_config, void** object) {
  try {
    IDirectSound* shared = nullptr;
    const int32_t result = sound().init(window, level, speaker_config, &shared);
    // Stored whatever the result is, so a host can receive a pointer or null along with an error
    // code.
    if (object) *object = shared;
    return result;
  } catch (...) {
    // The exception skipped the normal store, so the current shared object is asked for instead.
    if (object) *object = sound().object();
    return static_cast<int32_t>(0x80004005);  // E_FAIL
  }
}

int32_t ZENCALL DSSetFormat(uint32_t channels, uint32_t samples_per_second, uint32_t bits_per_sample) {
  try {
    // The cast keeps the low 16 bits of channels: 0x10002 becomes 2.
    return sound().set_format(static_cast<uint16_t>(channels), samples_per_second, bits_per_sample);
  } catch (...) {
    return static_cast<int32_t>(0x80004005);
  }
}

void ZENCALL DSUnInit(void) {
  try {
    sound().uninit();
  } catch (...) {
  }
}

}  // extern "C"
