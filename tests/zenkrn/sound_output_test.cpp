// The shared sound object's life and the primary format, against a
// recording stand-in for the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copydata_window.h"
#include "sound/sound_output.h"
#include "sound_fake.h"

namespace {

using sound_test::FakeSound;
using zenkrn::sound::SoundOutput;

// The object the next creation hands out, and how often creation ran.
FakeSound* next_object = nullptr;
std::int32_t next_result = 0;
int creations = 0;

// Takes the place of the real creation function through sound.create. Failed attempts are counted
// too, and a negative next_result yields a null object. No AddRef is needed, as a FakeSound starts
// with its creator's reference.
std::int32_t create_fake(IDirectSound** object) {
  ++creations;
  *object = next_result < 0 ? nullptr : next_object;
  return next_result;
}

class SoundOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The globals outlive each test, so next_object must be pointed at this fixture's device
    // again.
    next_object = &device;
    next_result = 0;
    creations = 0;
    sound.create = &create_fake;
  }
  FakeSound device;
  SoundOutput sound;
  IDirectSound* lent = nullptr;
};

TEST_F(SoundOutputTest, TwoUsersShareOneObjectReleasedByTheLast) {
  EXPECT_EQ(sound.init(nullptr, 2, 0x04, &lent), 0);
  EXPECT_EQ(lent, &device);
  IDirectSound* second = nullptr;
  EXPECT_EQ(sound.init(nullptr, 2, 0x04, &second), 0);
  EXPECT_EQ(second, &device);
  EXPECT_EQ(creations, 1);
  sound.uninit();
  // With two users the first uninit releases nothing; the count falls from 1 to 0 only at the
  // second.
  EXPECT_EQ(device.references, 1);
  EXPECT_EQ(sound.object(), &device);
  sound.uninit();
  EXPECT_EQ(device.references, 0);
  EXPECT_EQ(sound.object(), nullptr);
  EXPECT_EQ(sound.users(), 0);
}

TEST_F(SoundOutputTest, LevelDecidesWhetherThePrimaryFormatIsSet) {
  sound.init(nullptr, 1, 0, &lent);
  EXPECT_EQ(sound.format().channels, 0);
  EXPECT_EQ(sound.format().samples_per_second, 0u);
  EXPECT_EQ(sound.format().bits_per_sample, 0u);
  // Level 1 makes no primary buffer, so the log ends after the speaker setting and the format
  // stays all zero.
  EXPECT_EQ(device.log, (std::vector<std::string>{"level 1", "speakers 0"}));
  sound.uninit();

  // A fresh fake starts with one reference and an empty log, unlike device, which has just been
  // released.
  FakeSound other;
  next_object = &other;
  sound.init(nullptr, 2, 5, &lent);
  EXPECT_EQ(sound.format().channels, 2);
  EXPECT_EQ(sound.format().samples_per_second, 22050u);
  EXPECT_EQ(sound.format().bits_per_sample, 16u);
  const std::string description = "create buffer size " + std::to_string(sizeof(DSBUFFERDESC1)) + " flags 1 bytes 0";
  EXPECT_EQ(other.log, (std::vector<std::string>{"level 2", "speakers 5", description, "set format 2x22050x16",
                                                 "buffer release"}));
  EXPECT_EQ(other.primary.last_format.wFormatTag, 1);
  // Two channels of 16 bits take 2 * 16 / 8 = 4 bytes per block; at 22050 blocks a second that is
  // 88200 bytes.
  EXPECT_EQ(other.primary.last_format.nBlockAlign, 4);
  EXPECT_EQ(other.primary.last_format.nAvgBytesPerSec, 88200u);
  EXPECT_EQ(other.primary.last_format.cbSize, 0);
  EXPECT_EQ(other.primary.references, 0);
  // other is local and goes before the fixture's sound does, so the object has to be released
  // here.
  sound.uninit();
}

TEST_F(SoundOutputTest, SetFormatWorksOnceForTheSameFormatAndNeedsAnObject) {
  EXPECT_EQ(sound.set_format(2, 22050, 16), static_cast<HRESULT>(0x887800AA));
  sound.init(nullptr, 1, 0, &lent);
  // Drops the "level" and "speakers" entries of init, so that the size below counts only what
  // set_format does.
  device.log.clear();
  EXPECT_EQ(sound.set_format(2, 22050, 16), 0);
  EXPECT_EQ(sound.set_format(2, 22050, 16), 0);
  // The second identical call adds nothing to the log.
  EXPECT_EQ(device.log.size(), 3u);  // one buffer made, formatted, released
  // A format the device refuses is remembered all the same; a buffer that
  // cannot be made is not.
  device.primary.format_result = static_cast<HRESULT>(0x80070057);
  // The device's refusal does not reach the caller: the result is still 0.
  EXPECT_EQ(sound.set_format(1, 11025, 8), 0);
  EXPECT_EQ(sound.format().channels, 1);
  device.buffer_result = static_cast<HRESULT>(0x88780064);
  EXPECT_EQ(sound.set_format(2, 44100, 16), static_cast<HRESULT>(0x88780064));
  // 11025 comes from the refused format before it; the 44100 request failed at the buffer and did
  // not replace it.
  EXPECT_EQ(sound.format().samples_per_second, 11025u);
  sound.uninit();
}

TEST_F(SoundOutputTest, ANewObjectAfterAReleaseIsGivenItsFormatAgain) {
  sound.init(nullptr, 2, 0, &lent);
  sound.uninit();
  FakeSound later;
  next_object = &later;
  // Level 1 sets no format during init, so what later receives can come only from the set_format
  // call below. That call asks for the format the released object already had, and must not be
  // skipped as a repeat.
  sound.init(nullptr, 1, 0, &lent);
  EXPECT_EQ(sound.set_format(2, 22050, 16), 0);
  EXPECT_EQ(later.primary.last_format.nSamplesPerSec, 22050u);
  sound.uninit();
}

TEST_F(SoundOutputTest, FailuresAreReturnedUnchangedAndStillCountAUser) {
  next_result = static_cast<HRESULT>(0x80070057);
  // Set to a non-null pointer first, so that the null check shows init itself cleared it.
  lent = reinterpret_cast<IDirectSound*>(&device);
  EXPECT_EQ(sound.init(nullptr, 2, 0, &lent), static_cast<HRESULT>(0x80070057));
  EXPECT_EQ(lent, nullptr);
  // A failed init still has to be paired with an uninit, or the count never returns to zero.
  EXPECT_EQ(sound.users(), 1);
  sound.uninit();
  EXPECT_EQ(sound.users(), 0);

  // The first failure of the call is its result; the object is still lent.
  next_result = 0;
  device.level_result = static_cast<HRESULT>(0x88780032);
  EXPECT_EQ(sound.init(nullptr, 2, 0, &lent), static_cast<HRESULT>(0x88780032));
  EXPECT_EQ(lent, &device);
  // After the failed level there is no "speakers" entry, yet the primary format is still set.
  EXPECT_EQ(device.log, (std::vector<std::string>{"level 2", "create buffer size " +
                                                                std::to_string(sizeof(DSBUFFERDESC1)) +
                                                                " flags 1 bytes 0",
                                                  "set format 2x22050x16", "buffer release"}));
  sound.uninit();
}

TEST_F(SoundOutputTest, AUserWithItsOwnReferenceKeepsAWorkingObject) {
  sound.init(nullptr, 1, 0, &lent);
  // Raises the count from 1 to 2, so uninit brings it down to 1 and the object remains usable.
  lent->AddRef();
  sound.uninit();
  EXPECT_EQ(device.references, 1);  // the user's own
  lent->Release();
}

TEST_F(SoundOutputTest, CreationAndReleaseAreAnnouncedOnTheDebugChannel) {
  // The window has to exist before the first init to receive the creation message.
  zentest::CopyDataWindow debugger("TfrmDebug", "Zentrovista Debugger");
  sound.init(nullptr, 1, 0, &lent);
  sound.init(nullptr, 1, 0, &lent);
  sound.uninit();
  sound.uninit();
  std::vector<std::string> texts;
  for (const auto& m : debugger.received()) texts.push_back(m.bytes.c_str());
  // Two inits and two uninits give one message each way: only real creation and release are
  // announced, not every user.
  EXPECT_EQ(texts, (std::vector<std::string>{"Creating DirectSound", "Releasing DirectSound"}));
}

}  // namespace
