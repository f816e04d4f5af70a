// The display and its bitmap store on real DirectDraw (Wine in Xvfb): the
// screen's format, resizing, clip lists, shared entries, pictures loaded
// from an archive base with the built-in loader, back-buffer snapshots and
// surface blends. The tests follow whatever depth the X server was started
// with (see the README's display section).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base_test_util.h"
#include "display/colour.h"
#include "display/entry.h"
#include "picture_files.h"
#include "stage_window.h"
#include "zenkrn.h"

namespace {

// Drives the linked library's display functions against a real window and checks return codes, the
// display's fields and pixels read back through surface locks. The fixture prepares a window, a
// base path and a configuration, but each test creates the display itself, so it can add pictures
// or change the configuration first. Pixel checks lock a rectangle, compare it with colours
// converted to the display's layout, and release it again. Where pixels are palette indexes those
// comparisons are left out, while sizes and return codes are still checked.
constexpr int32_t kWidth = 640, kHeight = 480;

// Asks the whole screen's device context, so the answer does not depend on the display under test
// and can serve as the expected value for it.
int screen_depth() {
  HDC dc = GetDC(nullptr);
  const int bits = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(nullptr, dc);
  return bits;
}

// 0x00RRGGBB in the display's pixel layout.
uint32_t expected_pixel(const TZenDDraw* d, uint32_t rgb) {
  // Exchanges the outer bytes, since surface_colour expects blue on top: 0xF80000 (red) becomes
  // 0x0000F8. Anything above the low 24 bits is dropped.
  const uint32_t bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  return zenkrn::display::surface_colour(d->pixel_format, d->bits_per_pixel, bgr);
}

// x and y count from the corner of the locked rectangle, not of the surface. Reading (0, 0) after
// locking {20, 0, 30, 10} gives surface pixel (20, 0).
uint32_t pixel_at(const TZenSurfaceDesc& desc, int bytes, int32_t x, int32_t y) {
  const auto* p = static_cast<const uint8_t*>(desc.surface) + size_t(y) * desc.pitch + size_t(x) * bytes;
  uint32_t v = 0;
  std::memcpy(&v, p, bytes);
  // The top byte of a 32-bit pixel is not colour and may differ between equal colours, so it is
  // masked off.
  return bytes == 4 ? v & 0xFFFFFF : v;
}

// display_ stays null until a test calls init or DDInit. A test that wants another configuration
// must therefore change config_ before that call.
class DisplayWine : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = zenkrn_test::make_stage_window(WS_OVERLAPPEDWINDOW, 700, 560);
    ASSERT_NE(window_, nullptr);
    base_ = dir_.file("book.zb");
    config_ = {0, 0, 0, kWidth, kHeight, 0, window_, 0, 1};
  }
  void TearDown() override {
    // The display goes before the window it was created for. display_ can still be null here, as
    // after a failed full-screen start.
    DDDestroy(&display_);
    DestroyWindow(window_);
  }

  // Writes the file to the temporary folder and packs it into the base, where its bare name is the
  // key for later loads.
  void add_to_base(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    basetest::write_file(path, bytes);
    ASSERT_GE(AddFile(base_.c_str(), path.c_str(), nullptr), 1);
  }

  // ASSERT_EQ leaves only this helper when it fails, so the calling test carries on; some tests
  // check display_ again for that reason.
  void init() { ASSERT_EQ(DDInit(&display_, &config_, base_.c_str()), 0); }

  // At 8 bits a pixel is a palette index: only the other depths are compared.
  bool direct_colour() const { return display_->bits_per_pixel > 8; }

  // Every pixel of the entry against the test picture at that size.
  void expect_test_picture(TBitmapEntry* entry, int32_t w, int32_t h) {
    if (!direct_colour()) return;
    TZenSurfaceDesc desc;
    TPrimaryInfo info{};
    ASSERT_EQ(DDGetSurfacePointer(display_, entry, {0, 0, w, h}, &desc, &info), 0);
    EXPECT_EQ(desc.size, sizeof desc);
    EXPECT_EQ(info.bits_per_pixel, display_->bits_per_pixel);
    const int bytes = display_->bits_per_pixel / 8;
    // Counting mismatches gives one failure for a bad picture instead of one for each pixel, 777
    // of them at 37 x 21.
    int wrong = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        wrong += pixel_at(desc, bytes, x, y) != expected_pixel(display_, zentest::test_colour_at(x, y));
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(DDReleaseSurfacePointer(display_, entry, desc), 0);
  }

  basetest::TempDir dir_;
  std::string base_;
  HWND window_ = nullptr;
  TDisplayConfig config_{};
  TZenDDraw* display_ = nullptr;
};

TEST_F(DisplayWine, WindowedInitReadsTheScreenFormat) {
  init();
  ASSERT_NE(display_, nullptr);
  EXPECT_EQ(display_->initialised, 1);
  EXPECT_NE(display_->primary, nullptr);
  EXPECT_NE(display_->back, nullptr);
  EXPECT_EQ(display_->copy, 0);
  EXPECT_STREQ(display_->name, base_.c_str());
  const int depth = screen_depth();
  EXPECT_EQ(display_->bits_per_pixel, depth);
  // Depth 16 covers two layouts: bits_per_pixel is 16 for both, and pixel_format tells 565 (16)
  // from 555 (15).
  if (depth == 16) {
    EXPECT_TRUE(display_->pixel_format == 16 || display_->pixel_format == 15);
  } else if (depth == 24 || depth == 32) {
    EXPECT_EQ(display_->pixel_format, depth);
  }
  // A new display starts with its clip list set to the whole back surface.
  TZenRect clip{};
  EXPECT_EQ(GetClipListBackSurface(display_, &clip), 0);
  EXPECT_TRUE(RectIsEqual(clip, {0, 0, kWidth, kHeight}));
  EXPECT_EQ(DDGetBackSurfacePointer(display_), display_->back);
}

TEST_F(DisplayWine, PrimaryInfoOnA565Screen) {
  if (screen_depth() != 16) GTEST_SKIP() << "needs an X server of depth 16";
  init();
  TPrimaryInfo info{};
  ASSERT_EQ(DDGetPrimaryInfo(display_, &info), 0);
  EXPECT_EQ(info.bits_per_pixel, 16);
  EXPECT_EQ(info.pixel_format, 16);
  EXPECT_EQ(info.palette_source, nullptr);
}

TEST_F(DisplayWine, ResizeChangesOnlyWhatDiffers) {
  init();
  // The old pointers are kept to tell a reused object from a rebuilt one.
  void* back = display_->back;
  void* dd = display_->direct_draw;
  EXPECT_EQ(DDResize(&display_, &config_, base_.c_str()), 0);
  EXPECT_EQ(display_->back, back);
  // The same mode and window again through DDInit: only a resize.
  EXPECT_EQ(DDInit(&display_, &config_, "BOOK.ZB") , 0);
  // The name is replaced as given, even though it reached DDInit rather than DDResize, while the
  // DirectDraw object stays the same.
  EXPECT_EQ(display_->direct_draw, dd);
  EXPECT_STREQ(display_->name, "BOOK.ZB");

  // A new size has to change the surfaces but not the DirectDraw object. The new size is read
  // through an entry that wraps the back surface.
  config_.width = 320;
  config_.height = 200;
  ASSERT_EQ(DDResize(&display_, &config_, base_.c_str()), 0);
  EXPECT_EQ(display_->direct_draw, dd);
  TBitmapEntry* whole = nullptr;
  ASSERT_EQ(DDAddSurfaceFromBackBuffer(display_, &whole), 0);
  int32_t w = 0, h = 0;
  EXPECT_EQ(DDGetBitmapSize(whole, &w, &h), 0);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(display_->bitmaps, nullptr);  // not in the list
  // An entry from DDAddSurfaceFromBackBuffer goes back through this call, which clears the pointer
  // but leaves the back surface in place.
  EXPECT_EQ(DDRemoveSurfaceFromBackBuffer(display_, &whole), 0);
  EXPECT_EQ(whole, nullptr);
  void* dc = nullptr;
  ASSERT_EQ(DDGetDCBack(display_, &dc, 0), 0);  // the back surface is still there
  EXPECT_EQ(DDReleaseDCBack(display_, dc, 0), 0);
}

TEST_F(DisplayWine, TwoBackBuffersMakeNoSurfaces) {
  // Initialisation still succeeds with two back buffers, but it stops at the DirectDraw object.
  // Callers therefore cannot take initialised == 1 to mean that surfaces exist; DDGetDCBack
  // answers 10 here.
  config_.back_buffers = 2;
  init();
  ASSERT_NE(display_, nullptr);
  EXPECT_EQ(display_->initialised, 1);
  EXPECT_NE(display_->direct_draw, nullptr);
  EXPECT_EQ(display_->primary, nullptr);
  EXPECT_EQ(display_->back, nullptr);
  void* dc = nullptr;
  EXPECT_EQ(DDGetDCBack(display_, &dc, 0), 10);

  // One back buffer later: the whole windowed display appears.
  config_.back_buffers = 1;
  ASSERT_EQ(DDResize(&display_, &config_, base_.c_str()), 0);
  EXPECT_NE(display_->primary, nullptr);
  EXPECT_NE(display_->back, nullptr);
  EXPECT_EQ(display_->bits_per_pixel, screen_depth());
}

TEST_F(DisplayWine, ClipListIsClampedToTheBackSurface) {
  init();
  // The caller's rectangle is itself clamped: -10 becomes 0, and 5000 becomes 640 across and 480
  // down.
  TZenRect r{-10, -10, 5000, 5000};
  EXPECT_EQ(SetClipListBackSurface(display_, &r), 0);
  EXPECT_TRUE(RectIsEqual(r, {0, 0, kWidth, kHeight}));
  TZenRect stored{};
  GetClipListBackSurface(display_, &stored);
  EXPECT_TRUE(RectIsEqual(stored, r));
  // A smaller clip is set first so that the return to the whole surface is a real change.
  TZenRect part{10, 20, 30, 40};
  EXPECT_EQ(SetClipListBackSurface(display_, &part), 0);
  EXPECT_EQ(SetClipListBackSurfaceToWhole(display_), 0);
  GetClipListBackSurface(display_, &stored);
  EXPECT_TRUE(RectIsEqual(stored, {0, 0, kWidth, kHeight}));
}

TEST_F(DisplayWine, CopySharesTheSourceInterfaces) {
  init();
  TZenDDraw* copy = nullptr;
  ASSERT_EQ(CopyZenDDraw(display_, &copy), 0);
  EXPECT_EQ(copy->copy, 1);
  EXPECT_EQ(copy->direct_draw, display_->direct_draw);
  EXPECT_EQ(copy->primary, display_->primary);
  // The copy shares the DirectDraw object and the primary surface but starts without a back
  // surface; DDResize then gives it one of its own.
  EXPECT_EQ(copy->back, nullptr);
  ASSERT_EQ(DDResize(&copy, &config_, base_.c_str()), 0);
  EXPECT_NE(copy->back, nullptr);
  EXPECT_NE(copy->back, display_->back);
  // Destroying the copy must not release what it shares, which the use of the source's primary
  // below confirms.
  DDDestroy(&copy);
  EXPECT_EQ(copy, nullptr);
  void* dc = nullptr;  // the source's primary survives the copy
  ASSERT_EQ(DDGetDCPrim(display_, &dc), 0);
  EXPECT_EQ(DDReleaseDCPrim(display_, dc), 0);
}

TEST_F(DisplayWine, SameBitmapIsSharedAnotherSizeIsNot) {
  add_to_base("title.bmp", zentest::bmp24_file(24, 12, zentest::test_picture(24, 12)));
  init();
  TBitmapRequest request{};
  TBitmapEntry *first = nullptr, *second = nullptr, *small = nullptr;
  // Result 2 means a new entry was made, and 1 means an existing one was shared. The name matches
  // the stored title.bmp whatever its letter case.
  EXPECT_EQ(LoadBitmapToSurface(display_, &first, "TITLE.BMP", &request), 2);
  EXPECT_EQ(request.width, 24);
  EXPECT_EQ(request.height, 12);
  // The first load wrote 24 x 12 into the request. Clearing it asks for the natural size again
  // rather than for an explicit one.
  request = {};
  EXPECT_EQ(LoadBitmapToSurface(display_, &second, "title.bmp", &request), 1);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->references, 2);
  EXPECT_EQ(request.width, 24);

  // An explicit size becomes part of the key, so the same picture at 12 x 6 is an entry of its
  // own.
  TBitmapRequest sized{0, 0, 12, 6, 0, 0};
  EXPECT_EQ(LoadBitmapToSurface(display_, &small, "title.bmp", &sized), 2);
  EXPECT_NE(small, first);
  // New entries go to the head of the list.
  EXPECT_EQ(display_->bitmaps, small);
  EXPECT_EQ(small->key, "title.bmp::12x6");  // entries keep their keys in lower case
  int32_t w = 0, h = 0;
  DDGetBitmapSize(small, &w, &h);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(h, 6);

  // Each successful load counts as one reference. This takes the count from 2 to 1, so the entry
  // is still valid through first; the next removal drops the last reference.
  EXPECT_EQ(DDRemoveBitmap(display_, &second), 0);
  EXPECT_EQ(first->references, 1);
  EXPECT_EQ(DDRemoveBitmap(display_, &first), 0);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(DDRemoveBitmap(display_, &small), 0);
  EXPECT_EQ(display_->bitmaps, nullptr);
  EXPECT_EQ(DDRemoveBitmap(display_, &small), 0);  // already empty
}

TEST_F(DisplayWine, BuiltInLoaderReadsBmpAndPngFromTheBase) {
  // The odd width matters for BMP: 37 * 3 = 111 bytes are padded to 112 per row, so a reader that
  // ignored the padding would shift every row after the first.
  const auto pixels = zentest::test_picture(37, 21);
  add_to_base("pic.bmp", zentest::bmp24_file(37, 21, pixels));
  add_to_base("pic.png", zentest::png_file(37, 21, pixels));
  init();
  for (const char* name : {"pic.bmp", "pic.png"}) {
    // Adds the file name to any failure message, since both formats run through the same checks.
    SCOPED_TRACE(name);
    TBitmapRequest request{};
    TBitmapEntry* entry = nullptr;
    ASSERT_EQ(LoadBitmapToSurface(display_, &entry, name, &request), 2);
    EXPECT_EQ(request.width, 37);
    EXPECT_EQ(request.height, 21);
    expect_test_picture(entry, 37, 21);
    DDRemoveBitmap(display_, &entry);
  }
}

TEST_F(DisplayWine, BuiltInLoaderCutsAndKeepsTheAspect) {
  add_to_base("pic.png", zentest::png_file(40, 20, zentest::test_picture(40, 20)));
  init();
  TBitmapLoadParams p{};
  // The ratios are 100/40 = 2.5 and 100/20 = 5. The smaller one gives 100 x 50, so flags 1 allows
  // enlarging.
  p.width = 100, p.height = 100, p.flags = 1;
  ASSERT_EQ(LoadLeadBitmapBase("pic.png", base_.c_str(), &p), 1);
  EXPECT_EQ(p.width, 100);
  EXPECT_EQ(p.height, 50);
  EXPECT_EQ(p.information, 5);
  BITMAP info{};
  // Asks GDI for the size of the bitmap itself, so the check does not rest only on the numbers
  // written back into p.
  ASSERT_EQ(GetObjectA(p.bitmap, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 100);
  EXPECT_EQ(info.bmHeight, 50);
  DeleteObject(p.bitmap);

  TBitmapLoadParams never{};
  // Flags 3 refuses to enlarge: the width stays 40 and resize_method is set to -1.
  never.width = 800, never.height = 800, never.flags = 3;
  ASSERT_EQ(LoadLeadBitmapBase("pic.png", base_.c_str(), &never), 1);
  EXPECT_EQ(never.resize_method, -1);
  EXPECT_EQ(never.width, 40);
  DeleteObject(never.bitmap);

  TBitmapLoadParams cut{};
  // The cut passes both edges, 30 + 20 = 50 of 40 columns and 10 + 20 = 30 of 20 rows, and fails
  // without handing out a bitmap.
  cut.source_x = 30, cut.source_y = 10, cut.width = 20, cut.height = 20;
  EXPECT_EQ(LoadLeadBitmapBase("pic.png", base_.c_str(), &cut), 0);
  EXPECT_EQ(cut.bitmap, nullptr);
  TBitmapLoadParams missing{};
  EXPECT_EQ(LoadLeadBitmapBase("nothing.png", base_.c_str(), &missing), 0);
  EXPECT_EQ(LoadLeadBitmapBase("", base_.c_str(), &missing), 0);

  // A cut-out through the store, checked pixel by pixel.
  TBitmapRequest part{3, 2, 9, 8, 0, 0};
  TBitmapEntry* entry = nullptr;
  ASSERT_EQ(LoadBitmapToSurface(display_, &entry, "pic.png", &part), 2);
  TZenSurfaceDesc desc;
  // The skip comes after the load, so the cut-out's return code is checked at 8 bits too.
  if (!direct_colour()) GTEST_SKIP() << "8-bit pixels are palette indexes";
  ASSERT_EQ(DDGetSurfacePointer(display_, entry, {0, 0, 9, 8}, &desc, nullptr), 0);
  EXPECT_EQ(pixel_at(desc, display_->bits_per_pixel / 8, 0, 0), expected_pixel(display_, zentest::test_colour_at(3, 2)));
  // The opposite corner of the 9 x 8 cut: 3 + 8 = 11 and 2 + 7 = 9. Together with the first corner
  // it pins both the offset and the size.
  EXPECT_EQ(pixel_at(desc, display_->bits_per_pixel / 8, 8, 7), expected_pixel(display_, zentest::test_colour_at(11, 9)));
  DDReleaseSurfacePointer(display_, entry, desc);
  DDRemoveBitmap(display_, &entry);
}

TEST_F(DisplayWine, NoBaseNameNoLoad) {
  ASSERT_EQ(DDInit(&display_, &config_, ""), 0);
  TBitmapRequest request{};
  TBitmapEntry* entry = nullptr;
  // DDInit succeeds here, and it is the load that fails, with 3 rather than the 2 or 1 of a
  // successful one.
  EXPECT_EQ(LoadBitmapToSurface(display_, &entry, "title.bmp", &request), 3);
  EXPECT_EQ(entry, nullptr);
}

TEST_F(DisplayWine, SnapshotOfTheBackSurfaceAndSurfaceBlend) {
  init();
  // Paint the back surface in two colours through its device context.
  void* dc = nullptr;
  ASSERT_EQ(DDGetDCBack(display_, &dc, 0), 0);
  // 0xF8 has just its top five bits set, so it fits a five-bit channel without loss and the
  // expected values hold at 15 and 16 bits as well.
  HBRUSH red = CreateSolidBrush(RGB(0xF8, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 0xF8));
  // GDI leaves out the right and bottom edges, so the colours meet at x = 20 without overlapping.
  RECT left{0, 0, 20, 10}, right{20, 0, 40, 10};
  FillRect(static_cast<HDC>(dc), &left, red);
  FillRect(static_cast<HDC>(dc), &right, blue);
  // DirectDraw keeps a surface locked while its device context is out, so the context goes back
  // before the snapshot reads the surface.
  DDReleaseDCBack(display_, dc, 0);
  DeleteObject(red);
  DeleteObject(blue);

  TBitmapEntry* snap = nullptr;
  // The rectangle runs from x = 10 to 30 across the seam, so the 20 x 10 snapshot has red in
  // columns 0 to 9 and blue in columns 10 to 19.
  ASSERT_EQ(FillSurfaceWithBackbuffer(display_, &snap, 10, 0, 30, 10), 0);
  ASSERT_NE(snap, nullptr);
  // Unlike an entry that wraps the back surface, a snapshot joins the display's list and is
  // released with DDRemoveBitmap.
  EXPECT_EQ(display_->bitmaps, snap);
  if (!direct_colour()) {
    DDRemoveBitmap(display_, &snap);
    GTEST_SKIP() << "8-bit pixels are palette indexes";
  }
  TZenSurfaceDesc desc;
  const int bytes = display_->bits_per_pixel / 8;
  ASSERT_EQ(DDGetSurfacePointer(display_, snap, {0, 0, 20, 10}, &desc, nullptr), 0);
  EXPECT_EQ(pixel_at(desc, bytes, 0, 0), expected_pixel(display_, 0xF80000));
  EXPECT_EQ(pixel_at(desc, bytes, 19, 9), expected_pixel(display_, 0x0000F8));
  DDReleaseSurfacePointer(display_, snap, desc);

  // Level 32 halves: the snapshot's left half (red) mixed onto the blue part of the back surface.
  using Blend = void(ZENCALL*)(void*, void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
  // Any layout other than 16 or 15 falls through to BlendSurface32. The 24-bit case is therefore
  // turned away below, before blend is called.
  const Blend blend = display_->pixel_format == 16 ? BlendSurface16 : display_->pixel_format == 15 ? BlendSurface15
                                                                                                    : BlendSurface32;
  if (display_->pixel_format == 24) {
    DDRemoveBitmap(display_, &snap);
    GTEST_SKIP() << "24-bit screens blend with BlendSurface24";
  }
  // Puts the red 10 x 10 corner of the snapshot at (20, 0), where the back surface is blue; 150
  // selects the half mix.
  blend(snap->surface, display_->back, 20, 0, 0, 0, 10, 10, 150);
  // The value 2 in place of an entry pointer selects the back surface.
  ASSERT_EQ(DDGetSurfacePointer(display_, reinterpret_cast<void*>(2), {20, 0, 30, 10}, &desc, nullptr), 0);
  // Half of 0xF8 is 0x7C, so red over blue leaves 0x7C in both channels and nothing in green.
  EXPECT_EQ(pixel_at(desc, bytes, 0, 0), expected_pixel(display_, 0x7C007C));
  DDReleaseSurfacePointer(display_, reinterpret_cast<void*>(2), desc);
  DDRemoveBitmap(display_, &snap);
}

}  // namespace

namespace {

// Full screen asks the X server for a screen mode: where that works the back
// surface starts white; where it does not, the display is gone and the
// failure is returned.
TEST_F(DisplayWine, FullScreenStartsWhiteOrLeavesNothing) {
  config_.mode = 1;
  // Asking for the depth the screen already has means that only the size needs a new mode.
  config_.bits_per_pixel = screen_depth();
  const int32_t result = DDInit(&display_, &config_, base_.c_str());
  // Both outcomes can pass, so the code is stored in the test report to show which one a run took.
  RecordProperty("full_screen_result", result);
  if (result != 0) {
    EXPECT_EQ(display_, nullptr);
    return;
  }
  ASSERT_NE(display_->back, nullptr);
  if (!direct_colour()) return;
  TZenSurfaceDesc desc;
  // Locks the back surface through the special value 2; one pixel of the 4 x 4 corner stands for
  // the white fill.
  ASSERT_EQ(DDGetSurfacePointer(display_, reinterpret_cast<void*>(2), {0, 0, 4, 4}, &desc, nullptr), 0);
  EXPECT_EQ(pixel_at(desc, display_->bits_per_pixel / 8, 3, 3), expected_pixel(display_, 0xFFFFFF));
  DDReleaseSurfacePointer(display_, reinterpret_cast<void*>(2), desc);
}

}  // namespace
