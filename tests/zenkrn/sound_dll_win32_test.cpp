// zenkrn.dll's sound exports on the system's own DirectSound. Machines
// without a sound card cannot make a device: whatever the system answers,
// the kernel must report it unchanged.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/direct_sound.h"
#include "zenkrn.h"

namespace {

TEST(SoundDll, SetFormatWithoutAnObject) {
  EXPECT_EQ(DSSetFormat(2, 22050, 16), static_cast<int32_t>(0x887800AA));
}

TEST(SoundDll, RealDeviceOrItsFailureUnchanged) {
  IDirectSound* probe = nullptr;
  const HRESULT direct = platform::create_direct_sound(&probe);
  if (probe) probe->Release();

  void* object = reinterpret_cast<void*>(1);
  const int32_t result = DSInit(GetDesktopWindow(), 1, 0, &object);
  if (FAILED(direct)) {
    EXPECT_EQ(result, direct);
    EXPECT_EQ(object, nullptr);
  } else {
    EXPECT_NE(object, nullptr);
    void* second = nullptr;
    EXPECT_EQ(DSInit(GetDesktopWindow(), 1, 0, &second), 0);
    EXPECT_EQ(second, object);
    DSUnInit();
  }
  DSUnInit();
  RecordProperty("DirectSoundCreate", static_cast<int>(direct));
}

}  // namespace
