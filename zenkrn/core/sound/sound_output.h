// The process's one DirectSound object, created on the first use, lent to
// every user (the host, cast plug-ins) and released at the last one. The
// kernel sets the cooperative level, the speaker configuration and the
// primary buffer's format; users make their own buffers on the object.
#pragma once
#include <cstdint>

#include "platform/direct_sound_object.h"

namespace zenkrn::sound {

// What DirectSound answers for a call on an object that does not exist.
constexpr std::int32_t kNoObject = static_cast<std::int32_t>(0x887800AA);

struct PrimaryFormat {
  std::uint16_t channels = 0;
  std::uint32_t samples_per_second = 0;
  std::uint32_t bits_per_sample = 0;
  bool operator==(const PrimaryFormat& o) const {
    return channels == o.channels && samples_per_second == o.samples_per_second &&
           bits_per_sample == o.bits_per_sample;
  }
};

class SoundOutput {
 public:
  // Counts a user; creates the object on the first use. Stores the shared
  // object (or none) in *object. 0, or the first failure of this call.
  std::int32_t init(void* window, std::uint32_t level, std::uint32_t speaker_config, IDirectSound** object);
  // Sets the primary buffer's format; 0 when done or already so.
  std::int32_t set_format(std::uint16_t channels, std::uint32_t samples_per_second, std::uint32_t bits_per_sample);
  // Drops a user; the last one releases the object.
  void uninit();
  // Releases the object now (the last user, or the library's unload).
  void release();

  int users() const { return users_; }
  IDirectSound* object() const { return object_; }
  const PrimaryFormat& format() const { return format_; }

  // How the object is made (replaceable for tests).
  std::int32_t (*create)(IDirectSound** object) = platform::create_direct_sound;

 private:
  int users_ = 0;
  IDirectSound* object_ = nullptr;
  PrimaryFormat format_;
};

}  // namespace zenkrn::sound
