#include "sound/sound_output.h"

#include "library.h"
#include "platform/direct_sound.h"

namespace zenkrn::sound {

namespace {
constexpr std::uint32_t kNormalLevel = 1;  // DSSCL_NORMAL: the primary format is left alone
}

std::int32_t SoundOutput::init(void* window, std::uint32_t level, std::uint32_t speaker_config,
                                IDirectSound** object) {
  ++users_;  // counted even when creation fails: every init has its uninit
  std::int32_t result = 0;
  if (!object_) {
    debug_out("Creating DirectSound");
    IDirectSound* created = nullptr;
    result = create(&created);
    if (result >= 0 && created) {
      object_ = created;
      result = object_->SetCooperativeLevel(static_cast<HWND>(window), level);
      if (result >= 0) result = object_->SetSpeakerConfig(speaker_config);
      if (level != kNormalLevel) {
        std::int32_t format_result = set_format(2, 22050, 16);
        if (result >= 0) result = format_result;
      }
    } else if (result >= 0) {
      result = kNoObject;  // a creator that succeeded without an object
    }
  }
  if (object) *object = object_;
  return result;
}

std::int32_t SoundOutput::set_format(std::uint16_t channels, std::uint32_t samples_per_second,
                                std::uint32_t bits_per_sample) {
  PrimaryFormat wanted{channels, samples_per_second, bits_per_sample};
  if (wanted == format_) return 0;
  if (!object_) return kNoObject;

  DSBUFFERDESC1 description{};
  description.dwSize = sizeof(description);
  description.dwFlags = DSBCAPS_PRIMARYBUFFER;
  IDirectSoundBuffer* primary = nullptr;
  std::int32_t result =
      object_->CreateSoundBuffer(reinterpret_cast<const DSBUFFERDESC*>(&description), &primary, nullptr);
  if (result < 0 || !primary) return result < 0 ? result : kNoObject;

  WAVEFORMATEX wave{};
  wave.wFormatTag = WAVE_FORMAT_PCM;
  wave.nChannels = channels;
  wave.nSamplesPerSec = samples_per_second;
  wave.nBlockAlign = static_cast<WORD>(channels * bits_per_sample / 8);
  wave.nAvgBytesPerSec = wave.nBlockAlign * samples_per_second;
  wave.wBitsPerSample = static_cast<WORD>(bits_per_sample);
  wave.cbSize = 0;
  primary->SetFormat(&wave);  // a format the device refuses is not an error here
  primary->Release();
  format_ = wanted;
  return 0;
}

void SoundOutput::uninit() {
  if (users_ > 0) --users_;
  if (users_ == 0) release();
}

void SoundOutput::release() {
  if (!object_) return;
  debug_out("Releasing DirectSound");
  // Only the kernel's own reference: a user that took one of its own keeps
  // a working object until it lets go.
  IDirectSound* object = object_;
  object_ = nullptr;
  object->Release();
  // The next object starts with the device's own format, so the format
  // must be set on it again.
  format_ = PrimaryFormat{};
}

}  // namespace zenkrn::sound
