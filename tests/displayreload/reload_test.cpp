// Lost surfaces come back with their pictures. Wine marks the driver-placed
// surfaces of a DirectDraw object lost when a screen mode is asked of it (even when it
// answers that it cannot change the mode), which is how the test loses them.
#include <windows.h>
#include <ddraw.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/operations.h"
#include "base_test_util.h"
#include "display/colour.h"
#include "display/entry.h"
#include "display/store.h"
#include "library.h"
#include "picture_files.h"
#include "zenkrn.h"

namespace {

constexpr int32_t kW = 24, kH = 12;

int32_t wrong_pixels(TZenDDraw* d, TBitmapEntry* e) {
  TZenSurfaceDesc desc;
  if (DDGetSurfacePointer(d, e, {0, 0, kW, kH}, &desc, nullptr) != 0) return -1;
  const int bytes = d->bits_per_pixel / 8;
  int32_t wrong = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      uint32_t v = 0;
      std::memcpy(&v, static_cast<uint8_t*>(desc.surface) + size_t(y) * desc.pitch + size_t(x) * bytes, bytes);
      if (bytes == 4) v &= 0xFFFFFF;
      const uint32_t rgb = zentest::test_colour_at(x, y);
      const uint32_t bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
      wrong += v != zenkrn::display::surface_colour(d->pixel_format, d->bits_per_pixel, bgr);
    }
  DDReleaseSurfacePointer(d, e, desc);
  return wrong;
}

void clear_pixels(TZenDDraw* d, TBitmapEntry* e) {
  TZenSurfaceDesc desc;
  ASSERT_EQ(DDGetSurfacePointer(d, e, {0, 0, kW, kH}, &desc, nullptr), 0);
  for (int32_t y = 0; y < kH; ++y)
    std::memset(static_cast<uint8_t*>(desc.surface) + size_t(y) * desc.pitch, 0, size_t(kW) * (d->bits_per_pixel / 8));
  DDReleaseSurfacePointer(d, e, desc);
}

class DisplayReload : public ::testing::Test {
 protected:
  void TearDown() override {
    if (d) DDRemoveBitmap(d, &e);
    DDDestroy(&d);
    if (window) DestroyWindow(window);
    AllowVideoSurfaces(0);
  }
  HWND window = nullptr;
  TZenDDraw* d = nullptr;
  TBitmapEntry* e = nullptr;
};

TEST_F(DisplayReload, ALostSurfaceComesBackWithItsPicture) {
  basetest::TempDir dir;
  const std::string base = dir.file("book.zb"), path = dir.file("title.bmp");
  basetest::write_file(path, zentest::bmp24_file(kW, kH, zentest::test_picture(kW, kH)));
  ASSERT_EQ(zenkrn::base::add_file(zenkrn::library().bases, base.c_str(), path.c_str(), nullptr), 1);
  window = CreateWindowA("STATIC", "stage", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  // Surfaces asked for in system memory are never lost; with video memory
  // allowed the driver chooses, and those can be.
  AllowVideoSurfaces(1);
  TDisplayConfig config{0, 0, 0, 64, 64, 0, window, 0, 1};
  ASSERT_EQ(DDInit(&d, &config, base.c_str()), 0);
  if (d->bits_per_pixel == 8) GTEST_SKIP() << "8-bit pixels are palette indexes";
  TBitmapRequest request{};
  ASSERT_EQ(LoadBitmapToSurface(d, &e, "title.bmp", &request), 2);
  ASSERT_EQ(wrong_pixels(d, e), 0);
  clear_pixels(d, e);
  ASSERT_GT(wrong_pixels(d, e), 0);

  auto* surface = static_cast<IDirectDrawSurface2*>(e->surface);
  static_cast<IDirectDraw2*>(d->direct_draw)->SetDisplayMode(800, 600, d->bits_per_pixel, 0, 0);
  if (surface->IsLost() != DDERR_SURFACELOST) GTEST_SKIP() << "this DirectDraw did not lose the surface";
  zenkrn::display::reload_lost_surfaces(d);
  EXPECT_EQ(surface->IsLost(), DD_OK);
  EXPECT_EQ(e->surface, surface);  // the same surface, restored and filled again
  EXPECT_EQ(wrong_pixels(d, e), 0);
}

}  // namespace
