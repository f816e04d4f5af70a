// Composing and presenting a frame on real DirectDraw (Wine in Xvfb): keyed,
// blended, clipped and stretched blits, filled and tinted rectangles, pixel
// reads, and DDSwap's cut, fades, dissolve and unknown codes. Expected
// pixels are worked out with the blend rule in the display's own layout.
#include <windows.h>
#include <ddraw.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>

#include "blend/blend.h"
#include "display/colour.h"
#include "zenkrn.h"

namespace {

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

LRESULT CALLBACK plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

HWND make_window() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = plain_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZenDrawTest";
    RegisterClassA(&wc);
    registered = true;
  }
  return CreateWindowA("ZenDrawTest", "stage", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                       GetModuleHandleA(nullptr), nullptr);
}

class DrawWine : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = make_window();
    ASSERT_NE(window_, nullptr);
    TDisplayConfig config{0, 0, 0, 320, 240, 0, window_, 0, 1};
    ASSERT_EQ(DDInit(&display_, &config, ""), 0);
    if (display_->bits_per_pixel <= 8) GTEST_SKIP() << "palette display: pixel values are indexes";
    ASSERT_EQ(DDAddSurfaceFromBackBuffer(display_, &back_), 0);
    fill({0, 0, 320, 240}, kBlue);
  }
  void TearDown() override {
    if (sprite_) DDRemoveBitmap(display_, &sprite_);
    if (back_) DDRemoveSurfaceFromBackBuffer(display_, &back_);
    DDDestroy(&display_);
    DestroyWindow(window_);
  }

  void fill(TZenRect r, uint32_t colour) { ASSERT_EQ(DDRectangle(display_, &r, colour), 0); }

  // A 20 x 10 entry: left half red, right half green.
  void make_sprite() {
    fill({0, 0, 10, 10}, kRed);
    fill({10, 0, 20, 10}, kGreen);
    ASSERT_EQ(FillSurfaceWithBackbuffer(display_, &sprite_, 0, 0, 20, 10), 0);
    fill({0, 0, 20, 10}, kBlue);
  }

  uint32_t pixel(int32_t x, int32_t y) {
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(DDGetPixel(back_, x, y, &v), 0);
    return display_->bits_per_pixel == 32 ? v & 0xFFFFFF : v;
  }
  uint32_t colour(uint32_t bgr) const {
    return zenkrn::display::surface_colour(display_->pixel_format, display_->bits_per_pixel, bgr);
  }
  zenkrn::blend::PixelFormat format() const {
    switch (display_->bits_per_pixel) {
      case 32: return zenkrn::blend::PixelFormat::Rgbx8888;
      case 24: return zenkrn::blend::PixelFormat::Rgb888;
      default:
        return display_->pixel_format == 15 ? zenkrn::blend::PixelFormat::Rgb555 : zenkrn::blend::PixelFormat::Rgb565;
    }
  }
  // One pixel of colour `under` mixed with `over` at level by the blend rule.
  uint32_t mixed(uint32_t under, uint32_t over, int32_t level) const {
    uint32_t dest = colour(under), source = colour(over);
    zenkrn::blend::blend_blt(format(), level, reinterpret_cast<uint8_t*>(&dest),
                             reinterpret_cast<const uint8_t*>(&source), 1, 1, 4, 4);
    return display_->bits_per_pixel == 32 || display_->bits_per_pixel == 24 ? dest & 0xFFFFFF : dest & 0xFFFF;
  }
  uint32_t tinted(uint32_t under, uint32_t tint, int32_t level) const {
    uint32_t dest = colour(under);
    zenkrn::blend::blend_rect(format(), level, reinterpret_cast<uint8_t*>(&dest), 1, 1, 4, tint);
    return display_->bits_per_pixel == 32 || display_->bits_per_pixel == 24 ? dest & 0xFFFFFF : dest & 0xFFFF;
  }
  // The pixel the window shows at stage position (x, y), read from the
  // screen and put back into the display's layout.
  uint32_t screen(int32_t x, int32_t y) {
    // The presented pixels reach the screen once the queue has been pumped.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    RECT w;
    GetWindowRect(window_, &w);
    HDC dc = GetDC(nullptr);
    const COLORREF c = GetPixel(dc, w.left + x, w.top + y);
    ReleaseDC(nullptr, dc);
    return colour(c);
  }

  // Wine in Xvfb may report a primary surface of 1 x 1 (no screen mode
  // known); then the presentation cannot be seen and only the back surface
  // is checked.
  bool screen_readable() {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    static_cast<IDirectDrawSurface2*>(display_->primary)->GetSurfaceDesc(&desc);
    if (desc.dwWidth >= 320 && desc.dwHeight >= 240) return true;
    std::printf("primary surface %lux%lu: screen not checked\n", desc.dwWidth, desc.dwHeight);
    return false;
  }

  HWND window_ = nullptr;
  TZenDDraw* display_ = nullptr;
  TBitmapEntry* back_ = nullptr;
  TBitmapEntry* sprite_ = nullptr;
};

TEST_F(DrawWine, ComposeAFrameAndCutItToTheScreen) {
  make_sprite();
  uint32_t key = 0;
  ASSERT_EQ(DDGetPixel(sprite_, 15, 0, &key), 0);  // green, in the sprite's own format
  const TZenRect keyed{100, 100, 120, 110};
  ASSERT_EQ(DDBlt(display_, sprite_, &keyed, 1, key), 0);
  const int32_t bx = 150, by = 100;
  const TZenRect left_half{0, 0, 10, 10};
  ASSERT_EQ(_DDBitBltFast(display_, sprite_, &bx, &by, &left_half, 150, 0), 0);
  fill({200, 100, 210, 110}, kWhite);
  EXPECT_EQ(DDRectangleBlend(display_, 250, 100, 260, 110, kWhite, 32), 0);

  struct Check {
    int32_t x, y;
    uint32_t expected;
  } checks[] = {
      {100, 100, colour(kRed)},  {109, 109, colour(kRed)},  {110, 100, colour(kBlue)},  // key: blue stays
      {119, 109, colour(kBlue)}, {150, 100, mixed(kBlue, kRed, 32)}, {159, 109, mixed(kBlue, kRed, 32)},
      {160, 100, colour(kBlue)}, {205, 105, colour(kWhite)}, {255, 105, tinted(kBlue, kWhite, 32)},
      {5, 5, colour(kBlue)},
  };
  for (const auto& c : checks) EXPECT_EQ(pixel(c.x, c.y), c.expected) << c.x << "," << c.y;

  ASSERT_EQ(DDSwap(display_, 0, 0, 0), 0);
  if (!screen_readable()) return;
  EXPECT_EQ(display_->last_present_result, 0);
  for (const auto& c : checks) EXPECT_EQ(screen(c.x, c.y), c.expected) << "screen " << c.x << "," << c.y;
}

TEST_F(DrawWine, FastAndStretchedBlitsAndTheClip) {
  make_sprite();
  const TZenRect stretched{200, 200, 240, 220};  // twice the sprite's size
  ASSERT_EQ(DDBlt(display_, sprite_, &stretched, 0, 0), 0);
  EXPECT_EQ(pixel(219, 219), colour(kRed));
  EXPECT_EQ(pixel(221, 200), colour(kGreen));
  EXPECT_EQ(pixel(239, 219), colour(kGreen));
  EXPECT_EQ(pixel(240, 200), colour(kBlue));

  TZenRect clip{0, 0, 160, 120};
  ASSERT_EQ(SetClipListBackSurface(display_, &clip), 0);
  const TZenRect whole{0, 0, 20, 10};
  const TZenRect outside{200, 150, 220, 160};
  EXPECT_EQ(DDBitBltFast(display_, sprite_, &whole, &outside, 0, 0), 13);
  // Half outside on the left: the sprite's columns 5..19 land on 0..14.
  const TZenRect half{-5, 50, 15, 60};
  ASSERT_EQ(DDBitBltFast(display_, sprite_, &whole, &half, 0, 0), 0);
  EXPECT_EQ(pixel(4, 50), colour(kRed));
  EXPECT_EQ(pixel(5, 50), colour(kGreen));
  EXPECT_EQ(pixel(14, 59), colour(kGreen));
  EXPECT_EQ(pixel(15, 50), colour(kBlue));
  // And on the right edge of the clip: columns 0..9 only.
  const TZenRect right{150, 60, 170, 70};
  ASSERT_EQ(DDBitBltFast(display_, sprite_, &whole, &right, 0, 0), 0);
  EXPECT_EQ(pixel(159, 60), colour(kRed));
  EXPECT_EQ(pixel(160, 60), colour(kBlue));
  // Other modes draw nothing.
  EXPECT_EQ(DDBitBltFast(display_, sprite_, &whole, &whole, 150, 0), 0);
  EXPECT_EQ(pixel(0, 0), colour(kBlue));
}

TEST_F(DrawWine, PixelReadsAndMissingThings) {
  make_sprite();
  uint32_t v = 0;
  EXPECT_EQ(DDGetPixel(sprite_, 20, 0, &v), 10);
  EXPECT_EQ(DDGetPixel(sprite_, 0, 10, &v), 10);
  EXPECT_EQ(DDGetPixel(sprite_, -1, 0, &v), 10);
  EXPECT_EQ(DDGetPixel(nullptr, 0, 0, &v), 11);
  // The one export in the library's internal calling convention, called
  // through its declaration.
  void* back = DDGetBackSurfacePointer(display_);
  ASSERT_EQ(DDGetPixel_Surface(back, 319, 239, &v), 0);
  EXPECT_EQ(display_->bits_per_pixel == 32 ? v & 0xFFFFFF : v, colour(kBlue));
  EXPECT_EQ(DDGetPixel_Surface(back, 320, 0, &v), 10);
  EXPECT_EQ(DDGetPixel_Surface(nullptr, 0, 0, &v), 11);

  const TZenRect r{0, 0, 20, 10};
  EXPECT_EQ(DDBlt(nullptr, sprite_, &r, 0, 0), 10);
  EXPECT_EQ(DDBlt(display_, nullptr, &r, 0, 0), 11);
  EXPECT_EQ(DDRectangle(nullptr, &r, 0), 10);
  EXPECT_EQ(DDRectangleBlend(nullptr, 0, 0, 1, 1, 0, 0), 0);
  EXPECT_EQ(DDSwap(nullptr, 0, 0, 0), 10);
}

TEST_F(DrawWine, TransitionsEndOnTheirFrames) {
  const bool seen = screen_readable();
  fill({0, 0, 320, 240}, kRed);
  ASSERT_EQ(DDSwap(display_, 0, 0, 0), 0);
  fill({0, 0, 320, 240}, kGreen);
  // An unknown code presents nothing: the screen keeps red.
  ASSERT_EQ(DDSwap(display_, 999, 100, 0), 0);
  EXPECT_EQ(display_->last_present_result, 0);
  if (seen) EXPECT_EQ(screen(10, 10), colour(kRed));
  // The dissolve ends on the new frame, on screen and in the back surface.
  ASSERT_EQ(DDSwap(display_, 301, 0, 0), 0);
  if (seen) EXPECT_EQ(screen(10, 10), colour(kGreen));
  EXPECT_EQ(pixel(10, 10), colour(kGreen));
  // Wipes and boxes end with the whole frame on screen.
  for (int32_t code : {101, 201, 204, 401, 403, 502, 503}) {
    fill({0, 0, 320, 240}, code % 2 ? kBlue : kRed);
    ASSERT_EQ(DDSwap(display_, code, 0, 0), 0);
    if (!seen) continue;
    EXPECT_EQ(screen(0, 0), colour(code % 2 ? kBlue : kRed)) << code;
    EXPECT_EQ(screen(319, 239), colour(code % 2 ? kBlue : kRed)) << code;
    EXPECT_EQ(screen(160, 120), colour(code % 2 ? kBlue : kRed)) << code;
  }
  // A fade leaves its colour in the back surface and on screen.
  ASSERT_EQ(DDSwap(display_, 602, 0, 0), 0);
  EXPECT_EQ(pixel(10, 10), colour(kWhite));
  if (seen) EXPECT_EQ(screen(10, 10), colour(kWhite));
  ASSERT_EQ(DDSwap(display_, 601, 0, 0), 0);
  EXPECT_EQ(pixel(300, 200), colour(0));
}

}  // namespace
