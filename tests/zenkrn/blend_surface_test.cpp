// Surface blends: the level of a mode, the ten-row bands, locks that fail.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "blend/blend.h"
#include "blend/blend_surface.h"
#include "library.h"
#include "zenkrn.h"

namespace {

using namespace zenkrn::blend;

// A surface in plain memory that records its locks, as the display engine's
// surfaces would be seen by the blend. Rectangles outside the surface and the
// lock numbers listed in fail_at are refused.
class FakeSurface final : public LockableSurface {
 public:
  // A lock as it was asked for, kept whether or not it was granted.
  struct Lock {
    SurfaceRect rect;
    bool read_only;
  };

  // Six bytes of padding make the pitch differ from the row's bytes, so a blend that ignored the
  // pitch would go wrong from the second row on. The members are set in the order they are
  // declared: bpp_ and pitch_ must stay ahead of the members computed from them. The same seed
  // gives the same pixels.
  FakeSurface(PixelFormat format, int32_t width, int32_t height, uint32_t seed)
      : bpp_(bytes_per_pixel(format)), width_(width), height_(height), pitch_(width * bpp_ + 6),
        mem_(size_t(pitch_) * height) {
    std::mt19937 rng(seed);
    for (auto& b : mem_) b = static_cast<uint8_t>(rng());
  }

  bool lock(const SurfaceRect& r, bool read_only, SurfaceLock& out) override {
    // Taken before the push, so the first attempt is number 0, and refused attempts count as well.
    // The numbers in fail_at refer to this sequence.
    const int number = int(locks.size());
    locks.push_back({r, read_only});
    for (int f : fail_at)
      if (f == number) return false;
    if (r.left < 0 || r.top < 0 || r.right > width_ || r.bottom > height_ || r.left >= r.right ||
        r.top >= r.bottom)
      return false;
    // The pointer goes to the rectangle's own top left pixel, while the pitch is that of the whole
    // surface.
    out.bits = mem_.data() + size_t(r.top) * pitch_ + size_t(r.left) * bpp_;
    out.pitch = pitch_;
    ++held;
    return true;
  }

  void unlock(const SurfaceLock& l) override {
    // The lock handed back must still point into this surface; a mix-up of source and destination
    // would be caught here.
    EXPECT_GE(l.bits, mem_.data());
    EXPECT_LT(l.bits, mem_.data() + mem_.size());
    ++unlocks;
    --held;
  }

  uint8_t* at(int32_t x, int32_t y) { return mem_.data() + size_t(y) * pitch_ + size_t(x) * bpp_; }
  int32_t pitch() const { return pitch_; }
  const std::vector<uint8_t>& memory() const { return mem_; }

  std::vector<Lock> locks;
  std::vector<int> fail_at;
  // Granted locks not yet released. It must be back at 0 after a blend, including one in which
  // some bands were refused.
  int held = 0;
  int unlocks = 0;

 private:
  int bpp_;
  int32_t width_, height_, pitch_;
  std::vector<uint8_t> mem_;
};

// What a blend of source rows [top, top + rows) into dest rows at y must give.
std::vector<uint8_t> expected_after(PixelFormat f, FakeSurface dest, FakeSurface& source, int32_t x, int32_t y,
                                    SurfaceRect r, int32_t level, std::vector<int32_t> skipped_rows = {}) {
  // The destination came in by value, so the blending happens on a copy and the caller's surface
  // is still fresh for the real call. Going row by row keeps the expectation independent of any
  // band size; skipped_rows count from the top of the rectangle.
  for (int32_t row = 0; row < r.bottom - r.top; ++row) {
    bool skip = false;
    for (int32_t s : skipped_rows) skip |= s == row;
    if (!skip)
      reference::blend_blt(f, level, dest.at(x, y + row), source.at(r.left, r.top + row), r.right - r.left, 1,
                           dest.pitch(), source.pitch());
  }
  return dest.memory();
}

TEST(BlendSurface, LevelOfMode) {
  // The cases fit (mode - 100) * 64 / 100 cut towards zero: 199 gives 63.36 and so 63, 101 gives
  // 0.64 and so 0. Mode 99 gives -0.64, which is also cut to 0 and is therefore still a level.
  const std::pair<int32_t, int32_t> cases[] = {{99, 0},   {100, 0},  {101, 0},  {102, 1},
                                               {150, 32}, {125, 16}, {199, 63}, {175, 48}};
  for (auto [mode, level] : cases) EXPECT_EQ(level_from_mode(mode), level) << mode;
  // By the same sum 98 gives -1 and 200 gives 64, the first values outside on either side. The
  // extremes must not wrap round into a valid level.
  for (int32_t mode : {98, 0, -5, 200, 201, 1000, INT_MIN, INT_MAX})
    EXPECT_FALSE(is_level(level_from_mode(mode))) << mode;
}

TEST(BlendSurface, WalksTenRowBandsAndMatchesTheRule) {
  const PixelFormat formats[] = {PixelFormat::Rgb555, PixelFormat::Rgb565, PixelFormat::Rgb888,
                                 PixelFormat::Rgbx8888};
  for (PixelFormat f : formats) {
    FakeSurface source(f, 50, 40, 1), dest(f, 60, 40, 2);
    const SurfaceRect r{3, 4, 40, 29};  // 37 x 25: bands of 10, 10 and 5 rows
    // Worked out before the blend, which changes dest. Level 32 here belongs to mode 150 in the
    // call below.
    const auto want = expected_after(f, dest, source, 7, 2, r, 32);
    const auto source_before = source.memory();
    blend_surface(f, source, dest, 7, 2, r, 150);
    EXPECT_EQ(dest.memory(), want);
    EXPECT_EQ(source.memory(), source_before);

    // ASSERT rather than EXPECT, because the loop below indexes three entries in both lists.
    ASSERT_EQ(source.locks.size(), 3u);
    ASSERT_EQ(dest.locks.size(), 3u);
    // Relative to the rectangle's top. The second band is thus rows 14 to 24 of the source and 12
    // to 22 of the destination, and the destination's right edge is 7 + 37 = 44.
    const int32_t tops[] = {0, 10, 20}, bottoms[] = {10, 20, 25};
    for (int i = 0; i < 3; ++i) {
      const auto& s = source.locks[i];
      const auto& d = dest.locks[i];
      EXPECT_TRUE(s.read_only);
      EXPECT_FALSE(d.read_only);
      EXPECT_EQ((std::vector<int32_t>{s.rect.left, s.rect.top, s.rect.right, s.rect.bottom}),
                (std::vector<int32_t>{3, 4 + tops[i], 40, 4 + bottoms[i]}));
      EXPECT_EQ((std::vector<int32_t>{d.rect.left, d.rect.top, d.rect.right, d.rect.bottom}),
                (std::vector<int32_t>{7, 2 + tops[i], 44, 2 + bottoms[i]}));
    }
    EXPECT_EQ(source.held, 0);
    EXPECT_EQ(dest.held, 0);
  }
}

TEST(BlendSurface, BandsThatCannotBeLockedAreSkipped) {
  const PixelFormat f = PixelFormat::Rgb565;
  const SurfaceRect r{0, 0, 20, 30};
  std::vector<int32_t> middle_band;
  for (int32_t row = 10; row < 20; ++row) middle_band.push_back(row);

  // Source refuses its second band: the destination is not even locked.
  {
    FakeSurface source(f, 20, 30, 3), dest(f, 20, 30, 4);
    // Attempt 1 is the second band, as numbering starts at 0 and each band locks the source once.
    source.fail_at = {1};
    const auto want = expected_after(f, dest, source, 0, 0, r, 16, middle_band);
    blend_surface(f, source, dest, 0, 0, r, 125);
    EXPECT_EQ(dest.memory(), want);
    // Bands one and three. The source is locked first, and its refusal ends that band before the
    // destination is asked.
    EXPECT_EQ(dest.locks.size(), 2u);
    EXPECT_EQ(source.held, 0);
    EXPECT_EQ(dest.held, 0);
  }
  // Destination refuses its second band: the source band is unlocked again.
  {
    FakeSurface source(f, 20, 30, 5), dest(f, 20, 30, 6);
    dest.fail_at = {1};
    const auto want = expected_after(f, dest, source, 0, 0, r, 16, middle_band);
    blend_surface(f, source, dest, 0, 0, r, 125);
    EXPECT_EQ(dest.memory(), want);
    EXPECT_EQ(source.locks.size(), 3u);
    // All three source locks were granted, so all three must be released, even the one whose
    // destination partner was refused.
    EXPECT_EQ(source.unlocks, 3);
    EXPECT_EQ(source.held, 0);
    EXPECT_EQ(dest.held, 0);
  }
  // A destination too small for the last band: that band alone is skipped.
  {
    // The third band asks for rows 20 to 30 of a surface with 25, and the whole lock is refused.
    // Rows 20 to 24 would fit but stay unchanged too, hence an expectation of only 20 rows.
    FakeSurface source(f, 20, 30, 7), dest(f, 20, 25, 8);
    const auto want = expected_after(f, dest, source, 0, 0, {0, 0, 20, 20}, 16);
    blend_surface(f, source, dest, 0, 0, r, 125);
    EXPECT_EQ(dest.memory(), want);
    EXPECT_EQ(source.held, 0);
  }
}

TEST(BlendSurface, ModesOutsideTheLevelsAndEmptyRectanglesLockNothing) {
  const PixelFormat f = PixelFormat::Rgbx8888;
  for (int32_t mode : {98, 200, 250, INT_MIN, INT_MAX}) {
    FakeSurface source(f, 10, 10, 9), dest(f, 10, 10, 10);
    const auto before = dest.memory();
    blend_surface(f, source, dest, 0, 0, {0, 0, 10, 10}, mode);
    EXPECT_EQ(dest.memory(), before) << mode;
    EXPECT_TRUE(source.locks.empty() && dest.locks.empty()) << mode;
  }
  // No width, no height, both sides inverted, then spans from INT_MIN to INT_MAX whose size does
  // not fit 32 bits. The inverted one has sides of -4 and -4, whose product is positive, so an
  // area check would miss it.
  const SurfaceRect empties[] = {{5, 5, 5, 9}, {5, 5, 9, 5}, {9, 9, 5, 5}, {INT_MIN, 0, INT_MAX, 5},
                                 {0, INT_MIN, 5, INT_MAX}};
  for (const SurfaceRect& r : empties) {
    FakeSurface source(f, 10, 10, 11), dest(f, 10, 10, 12);
    blend_surface(f, source, dest, 0, 0, r, 150);
    EXPECT_TRUE(source.locks.empty() && dest.locks.empty());
  }
  // A destination position whose far edge would not fit 32 bits.
  FakeSurface source(f, 10, 10, 13), dest(f, 10, 10, 14);
  // INT_MAX - 3 plus a width of 10 passes the 32-bit limit. The sum has to be checked before any
  // lock, since a wrapped edge would come out negative.
  blend_surface(f, source, dest, INT_MAX - 3, 0, {0, 0, 10, 10}, 150);
  blend_surface(f, source, dest, 0, INT_MAX - 3, {0, 0, 10, 10}, 150);
  EXPECT_TRUE(source.locks.empty() && dest.locks.empty());
}

// The exports reach surfaces through handles; HandleSurface carries each call
// to the handle table with the right handle.
class FakeHandles final : public SurfaceHandles {
 public:
  FakeHandles(FakeSurface& a, FakeSurface& b) : a_(a), b_(b) {}
  bool lock(void* s, const SurfaceRect& r, bool ro, SurfaceLock& out) override { return pick(s).lock(r, ro, out); }
  void unlock(void* s, const SurfaceLock& l) override { pick(s).unlock(l); }
  // Only the addresses matter: they serve as the two opaque handles, and the values are not read.
  char handle_a = 0, handle_b = 0;

 private:
  // Any pointer other than handle_a's goes to b_, so tests should pass only these two handles.
  FakeSurface& pick(void* s) { return s == &handle_a ? a_ : b_; }
  FakeSurface& a_;
  FakeSurface& b_;
};

TEST(BlendSurface, HandleSurfaceForwardsToItsHandle) {
  const PixelFormat f = PixelFormat::Rgb888;
  FakeSurface source(f, 16, 12, 15), dest(f, 16, 12, 16);
  FakeHandles handles(source, dest);
  HandleSurface from(handles, &handles.handle_a), to(handles, &handles.handle_b);
  const auto want = expected_after(f, dest, source, 1, 1, {0, 0, 15, 11}, 63);
  // Mode 199 is level 63, and 11 rows make a band of ten and a band of one, hence two locks on
  // each surface below.
  blend_surface(f, from, to, 1, 1, {0, 0, 15, 11}, 199);
  EXPECT_EQ(dest.memory(), want);
  EXPECT_EQ(source.locks.size(), 2u);
  EXPECT_EQ(dest.locks.size(), 2u);
}

TEST(BlendSurface, ExportsIgnoreMissingSurfaces) {
  // Stands in for a handle that is not null. In two of the calls one side is present and the other
  // missing, so each side has to be checked separately.
  char surface = 0;
  BlendSurface15(nullptr, nullptr, 0, 0, 0, 0, 10, 10, 150);
  BlendSurface16(&surface, nullptr, 0, 0, 0, 0, 10, 10, 150);
  BlendSurface24(nullptr, &surface, 0, 0, 0, 0, 10, 10, 150);
  BlendSurface32(nullptr, nullptr, 0, 0, 0, 0, 10, 10, 150);
  EXPECT_EQ(surface, 0);
}

#ifndef _WIN32
// Natively the exports share this executable's library state, so a handle
// table installed here is the one they use (on win32 it lives in the DLL).
TEST(BlendSurface, ExportsUseTheInstalledHandleTable) {
  const PixelFormat f = PixelFormat::Rgb565;
  FakeSurface source(f, 16, 12, 17), dest(f, 16, 12, 18);
  FakeHandles handles(source, dest);
  const auto want = expected_after(f, dest, source, 2, 0, {1, 1, 13, 12}, 1);
  zenkrn::library().blend.surfaces = &handles;
  // The order is source handle, destination handle, destination x and y, the source rectangle's
  // four edges, then the mode. Mode 102 is level 1, and 11 rows take two bands.
  BlendSurface16(&handles.handle_a, &handles.handle_b, 2, 0, 1, 1, 13, 12, 102);
  // The table lives on this test's stack, so the shared library state must drop the pointer before
  // the test ends.
  zenkrn::library().blend.surfaces = nullptr;
  EXPECT_EQ(dest.memory(), want);
  EXPECT_EQ(dest.locks.size(), 2u);
}
#endif

}  // namespace
