/*
 * Feeds made-up keyboard hook events to the Shift gesture detector and counts its notifications.
 * The gesture is to hold one Shift key, press the other and then release the first. Progress is
 * kept in a ShiftGesture that feed_key updates with each event, so the order of the events decides
 * the result. Separate tests look at the stored fields and at the bits of the key data that must
 * be ignored.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hooks/hooks.h"

using lxserverdll::hooks::feed_key;
using lxserverdll::hooks::ShiftGesture;

namespace {

// Key data as the keyboard hook sees it: scan code in bits 16-23, bit 31 on release.
constexpr std::uint32_t kLeft = 0x2A;
constexpr std::uint32_t kRight = 0x36;

struct Key {
  std::uintptr_t vkey;
  std::uint32_t scan;
  bool up;
  // Hook code passed to feed_key; a negative one means the event must be ignored.
  int code = 0;
};

// Both Shift keys arrive with the same virtual key, 0x10 (VK_SHIFT), so only the scan code tells
// left from right.
Key down(std::uint32_t scan) { return {0x10, scan, false}; }
Key up(std::uint32_t scan) { return {0x10, scan, true}; }

// Packs a key into hook data with a repeat count of 1. Left Shift down gives 0x002A0001; its
// release also sets bits 30 and 31, giving 0xC02A0001.
std::intptr_t key_data(const Key& k) {
  std::uint32_t data = (k.scan << 16) | 1u;
  if (k.up) data |= 0xC0000000u;
  // Going through a signed 32-bit value makes a release negative in 64-bit builds too.
  return static_cast<std::intptr_t>(static_cast<std::int32_t>(data));
}

// Starts with a fresh gesture on each call, so one case can't influence the next.
int notifications(const std::vector<Key>& keys) {
  ShiftGesture g;
  int n = 0;
  for (const Key& k : keys)
    if (feed_key(g, k.code, k.vkey, key_data(k))) ++n;
  return n;
}

struct Case {
  const char* name;
  std::vector<Key> keys;
  int expected;
};

}  // namespace

TEST(ShiftGesture, Sequences) {
  const Key a_down{'A', 0x1E, false};
  const Key a_up{'A', 0x1E, true};
  // A valid right Shift press apart from its code. Were it counted, its case below would give one
  // notification and not zero.
  Key negative_right = down(kRight);
  negative_right.code = -1;

  const Case cases[] = {
      {"left held, right pressed, left released", {down(kLeft), down(kRight), up(kLeft)}, 1},
      {"right held, left pressed, right released", {down(kRight), down(kLeft), up(kRight)}, 1},
      {"second key released first cancels",
       {down(kLeft), down(kRight), up(kRight), up(kLeft)}, 0},
      {"held key repeating adds nothing",
       {down(kLeft), down(kLeft), down(kLeft), down(kRight), up(kLeft)}, 1},
      {"one key pressed twice", {down(kLeft), up(kLeft), down(kLeft), up(kLeft)}, 0},
      {"one key alone", {down(kRight), up(kRight)}, 0},
      {"third press cancels", {down(kLeft), down(kRight), down(kLeft), up(kLeft)}, 0},
      {"other keys are not looked at",
       {down(kLeft), a_down, down(kRight), a_up, up(kLeft)}, 1},
      {"negative hook code is ignored", {down(kLeft), negative_right, up(kLeft)}, 0},
      {"two gestures in a row",
       {down(kLeft), down(kRight), up(kLeft), up(kRight), down(kRight), down(kLeft), up(kRight)},
       2},
      {"cancelled gesture, then a good one",
       {down(kLeft), down(kRight), up(kRight), up(kLeft), down(kLeft), down(kRight), up(kLeft)},
       1},
  };
  for (const Case& c : cases) EXPECT_EQ(notifications(c.keys), c.expected) << c.name;
}

TEST(ShiftGesture, StateFollowsTheRules) {
  ShiftGesture g;
  feed_key(g, 0, 0x10, key_data(down(kLeft)));
  EXPECT_EQ(g.shift_count, 1);
  // The scan code is stored where it sits in the data, in bits 16-23, and not shifted down: left
  // Shift is 0x2A0000.
  EXPECT_EQ(g.first_scan, static_cast<std::int32_t>(kLeft << 16));
  EXPECT_EQ(g.last_scan, static_cast<std::int32_t>(kLeft << 16));
  feed_key(g, 0, 0x10, key_data(down(kRight)));
  EXPECT_EQ(g.shift_count, 2);
  EXPECT_EQ(g.first_scan, static_cast<std::int32_t>(kLeft << 16));
  EXPECT_EQ(g.last_scan, static_cast<std::int32_t>(kRight << 16));
  // The second key is released while the first is still held. This clears the whole state, and -1
  // marks "no key" because no masked scan value can equal it.
  feed_key(g, 0, 0x10, key_data(up(kRight)));  // cancels
  EXPECT_EQ(g.shift_count, 0);
  EXPECT_EQ(g.first_scan, -1);
  EXPECT_EQ(g.last_scan, -1);
}

TEST(ShiftGesture, OnlyScanBitsCount) {
  // Repeat counts and flag bits outside 16-23 must not make a key "other".
  ShiftGesture g;
  auto data = [](std::uint32_t scan, std::uint32_t extra) {
    return static_cast<std::intptr_t>(static_cast<std::int32_t>((scan << 16) | extra));
  };
  EXPECT_FALSE(feed_key(g, 0, 0x10, data(kLeft, 1)));
  // Repeat count 5 and bit 30 change the data but not the key, so the press count stays at 1.
  EXPECT_FALSE(feed_key(g, 0, 0x10, data(kLeft, 5 | 0x40000000u)));  // auto-repeat
  EXPECT_EQ(g.shift_count, 1);
  EXPECT_FALSE(feed_key(g, 0, 0x10, data(kRight, 1 | 0x01000000u)));
  // Completes the gesture although these flag bits differ from those of the first press.
  EXPECT_TRUE(feed_key(g, 0, 0x10, data(kLeft, 1 | 0xC0000000u)));
}
