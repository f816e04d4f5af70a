// Composing and presenting a frame on real DirectDraw (Wine in Xvfb): keyed,
// blended, clipped and stretched blits, filled and tinted rectangles, labels,
// pixel reads, and DDSwap's cut (plain and scaled to the window), fades,
// dissolve and unknown codes. Expected pixels are worked out with the blend
// rule in the display's own layout; the screen is read back through GDI.
#include <windows.h>
#include <ddraw.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "blend/blend.h"
#include "display/colour.h"
#include "stage_window.h"
#include "window_screenshot.h"
#include "zenkrn.h"

namespace {

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kYellow = 0x00FFFF;
constexpr char kText[] = "Labels wrap their words to the width of their rectangle";

constexpr int32_t kWidth = 320, kHeight = 240;

// A whole frame as pixel values in the display's layout, row by row.
struct Frame {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
  int32_t count(const TZenRect& r, uint32_t value) const {
    int32_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) n += at(x, y) == value;
    return n;
  }
};

class DrawWine : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = zenkrn_test::make_stage_window(WS_POPUP, window_width_, window_height_);
    ASSERT_NE(window_, nullptr);
    TDisplayConfig config{0, 0, 0, kWidth, kHeight, 0, window_, 0, 1};
    ASSERT_EQ(DDInit(&display_, &config, ""), 0);
    if (display_->bits_per_pixel <= 8) GTEST_SKIP() << "palette display: pixel values are indexes";
    ASSERT_EQ(DDAddSurfaceFromBackBuffer(display_, &back_), 0);
    fill({0, 0, kWidth, kHeight}, kBlue);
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
  // The back surface, read through a lock.
  Frame back_frame() {
    Frame f{kWidth, kHeight, {}};
    auto* back = static_cast<IDirectDrawSurface2*>(display_->back);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    if (FAILED(back->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return f;
    const int bytes = display_->bits_per_pixel / 8;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        uint32_t v = 0;
        std::memcpy(&v, static_cast<const uint8_t*>(desc.lpSurface) + size_t(y) * desc.lPitch + size_t(x) * bytes,
                    bytes);
        f.pixels.push_back(bytes >= 3 ? v & 0xFFFFFF : v);
      }
    }
    back->Unlock(desc.lpSurface);
    return f;
  }
  // What the window shows, captured from the screen through GDI and put
  // back into the display's layout.
  Frame screen_frame() {
    zenkrn_test::pump_messages();
    RECT w;
    GetWindowRect(window_, &w);
    Frame f{w.right - w.left, w.bottom - w.top, {}};
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), f.width, -f.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr), memory = CreateCompatibleDC(screen);
    HBITMAP shot = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, f.width, f.height, screen, w.left, w.top, SRCCOPY);
    GdiFlush();
    for (int32_t i = 0; i < f.width * f.height; ++i) {
      const uint32_t rgb = static_cast<const uint32_t*>(bits)[i];
      f.pixels.push_back(colour(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF)));
    }
    SelectObject(memory, old);
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return f;
  }

  // What `wrong` counts on the screen once it has caught up: 64-bit Wine
  // shows a presented frame a little later, so the screen is read again
  // until nothing is wrong or three seconds have passed.
  template <class Wrong>
  int32_t settled(Wrong wrong) {
    const DWORD start = GetTickCount();
    for (;;) {
      const int32_t n = wrong(screen_frame());
      if (n == 0 || GetTickCount() - start > 3000) return n;
      Sleep(20);
    }
  }
  // Stage pixels the screen does not show as in `expected`.
  int32_t unshown(const Frame& expected) {
    return settled([&](const Frame& shown) {
      int32_t n = 0;
      for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) n += expected.at(x, y) != shown.at(x, y);
      return n;
    });
  }

  int32_t window_width_ = kWidth, window_height_ = kHeight;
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
  const TZenRect label{20, 150, 300, 230};
  ASSERT_EQ(DDQuickLabel(display_, kText, "Arial", 12, 0, 1, 0, &label, TRANSPARENT, kYellow, 0), 0);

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
  // The label's text is in its colour inside its rectangle and nowhere else.
  const Frame composed = back_frame();
  const TZenRect whole{0, 0, kWidth, kHeight};
  EXPECT_GT(composed.count(label, colour(kYellow)), 50);
  EXPECT_EQ(composed.count(whole, colour(kYellow)), composed.count(label, colour(kYellow)));

  // Cut to the screen: the window shows the whole frame as composed.
  ASSERT_EQ(DDSwap(display_, 0, 0, 0), 0);
  EXPECT_EQ(display_->last_present_result, 0);
  EXPECT_EQ(unshown(composed), 0);
  // The picture in docs/ (see the README): ZEN_SCREENSHOTS names a folder.
  const std::string folder = zentest::screenshot_folder("ZEN_SCREENSHOTS");
  if (!folder.empty()) {
    EXPECT_TRUE(zentest::write_window_bmp(window_, folder + "\\draw-composed.bmp"));
  }
}

TEST_F(DrawWine, LabelsOpaqueClippedAndRefused) {
  TLabelStyle style{};
  style.background_mode = OPAQUE;
  style.text_colour = kRed;
  style.background_colour = kWhite;
  style.font.height = -16;
  style.font.weight = 700;
  std::memcpy(style.font.face_name, "Arial", 6);
  TZenRect clip{0, 0, 160, 120};
  ASSERT_EQ(SetClipListBackSurface(display_, &clip), 0);
  // Half inside the clip: the background and the text stop at its edge.
  const TZenRect half{100, 20, 220, 100};
  ASSERT_EQ(DDLabel(display_, &style, &half, kText), 0);
  const Frame f = back_frame();
  EXPECT_EQ(f.at(100, 20), colour(kWhite));
  EXPECT_EQ(f.at(159, 99), colour(kWhite));
  EXPECT_EQ(f.at(160, 20), colour(kBlue));
  EXPECT_EQ(f.at(100, 100), colour(kBlue));
  EXPECT_GT(f.count({100, 20, 160, 100}, colour(kRed)), 20);
  EXPECT_EQ(f.count({160, 0, kWidth, kHeight}, colour(kBlue)), (kWidth - 160) * kHeight);

  const TZenRect outside{200, 150, 300, 200};
  EXPECT_EQ(DDLabel(display_, &style, &outside, kText), 13);
  EXPECT_EQ(DDQuickLabel(display_, kText, "Arial", 12, 0, 0, 0, &outside, TRANSPARENT, kRed, 0), 13);
  EXPECT_EQ(DDLabel(display_, nullptr, &half, kText), 11);
  EXPECT_EQ(DDLabel(display_, &style, nullptr, kText), 11);
  EXPECT_EQ(DDLabel(nullptr, &style, &half, kText), 10);
  EXPECT_EQ(DDQuickLabel(display_, nullptr, nullptr, 12, 0, 0, 0, &half, TRANSPARENT, kRed, 0), 0);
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
  const TZenRect whole{0, 0, kWidth, kHeight};
  fill(whole, kRed);
  ASSERT_EQ(DDSwap(display_, 0, 0, 0), 0);
  const Frame red = back_frame();
  fill(whole, kGreen);
  // An unknown code presents nothing: the screen keeps red.
  ASSERT_EQ(DDSwap(display_, 999, 100, 0), 0);
  EXPECT_EQ(display_->last_present_result, 0);
  EXPECT_EQ(unshown(red), 0);
  // The dissolve ends on the new frame, on screen and in the back surface.
  ASSERT_EQ(DDSwap(display_, 301, 0, 0), 0);
  EXPECT_EQ(pixel(10, 10), colour(kGreen));
  EXPECT_EQ(unshown(back_frame()), 0);
  // Interlace, wipes, openings and closings end with the whole frame on
  // screen (a frame of four colours, so a piece in the wrong place shows).
  // One of each kind of strip walk: every code's pieces are checked in the
  // native schedule tests, and each strip costs a blit to the screen.
  for (int32_t code : {101, 202, 203, 402, 403, 501, 503}) {
    fill(whole, code % 2 ? kBlue : kRed);
    fill({0, 0, kWidth / 2 + 1, kHeight / 2 - 1}, kWhite);
    fill({kWidth / 2 + 1, kHeight / 2 - 1, kWidth, kHeight}, kGreen);
    ASSERT_EQ(DDSwap(display_, code, 0, 0), 0);
    EXPECT_EQ(unshown(back_frame()), 0) << code;
  }
  // A fade leaves its colour in the back surface and on screen.
  ASSERT_EQ(DDSwap(display_, 602, 0, 0), 0);
  EXPECT_EQ(pixel(10, 10), colour(kWhite));
  EXPECT_EQ(unshown(back_frame()), 0);
  ASSERT_EQ(DDSwap(display_, 601, 0, 0), 0);
  EXPECT_EQ(pixel(300, 200), colour(0));
  EXPECT_EQ(unshown(back_frame()), 0);
}

// A window twice the stage's size.
class DrawWineBigWindow : public DrawWine {
 protected:
  DrawWineBigWindow() {
    window_width_ = 2 * kWidth;
    window_height_ = 2 * kHeight;
  }
};

TEST_F(DrawWineBigWindow, ScaledCutStretchesTheFrameOverTheWindow) {
  fill({0, 0, kWidth / 2, kHeight}, kRed);
  fill({100, 100, 110, 110}, kWhite);
  const Frame composed = back_frame();
  ASSERT_EQ(SetDoScale(display_, 1), 0);
  ASSERT_EQ(DDSwap(display_, 0, 0, 0), 0);
  EXPECT_EQ(display_->last_present_result, 0);
  ASSERT_EQ(screen_frame().width, 2 * kWidth);
  // Each stage pixel covers two by two pixels of the window.
  EXPECT_EQ(settled([&](const Frame& shown) {
              int32_t wrong = 0;
              for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                  wrong += shown.at(2 * x, 2 * y) != composed.at(x, y) ||
                           shown.at(2 * x + 1, 2 * y + 1) != composed.at(x, y);
              return wrong;
            }),
            0);
}

TEST_F(DrawWineBigWindow, UnscaledCutKeepsTheStageSize) {
  fill({0, 0, kWidth / 2, kHeight}, kRed);
  const Frame composed = back_frame();
  ASSERT_EQ(SetDoScale(display_, 0), 0);
  ASSERT_EQ(DDSwap(display_, 0, 0, 0), 0);
  EXPECT_EQ(unshown(composed), 0);
}

}  // namespace
