// Loading through the imaging kit: a second copy of zenkrn.dll is loaded
// with the kit double's folder on the search path, so that it finds the
// version-10 kit while the library the other tests use keeps the built-in
// loader. The double logs every call; the tests check the calls and the
// pixels that arrive in the display's surfaces.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base_test_util.h"
#include "display/colour.h"
#include "display/entry.h"
#include "display/kit_contract.h"
#include "picture_files.h"
#include "zenkrn.h"

namespace {

// Runs picture loads through function pointers taken from a separate library module and compares
// the logged kit calls, the returned sizes and the surface pixels with values worked out by hand.
// kit_library prepares that module once for the whole process, while the fixture gives each test
// its own folder, base and log. The base is filled through the ordinarily linked AddFile, and the
// loads then go through lib_. Displays and entries made through lib_ are also released through it,
// because the linked library is another module with its own globals.
std::string exe_folder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  return s.substr(0, s.find_last_of("\\/") + 1);
}

// The exports of the kit-loading copy of the library.
struct KitLibrary {
  HMODULE module = nullptr;
  decltype(&DDInit) init = nullptr;
  decltype(&DDDestroy) destroy = nullptr;
  decltype(&LoadBitmapToSurface) load_to_surface = nullptr;
  decltype(&DDRemoveBitmap) remove = nullptr;
  decltype(&DDGetSurfacePointer) lock = nullptr;
  decltype(&DDReleaseSurfacePointer) unlock = nullptr;
  decltype(&LoadLeadBitmapBase) load = nullptr;

  // ASSERT_NE returns from bind alone, so a missing export is reported by name and kit_library
  // goes on binding the rest.
  template <class F>
  void bind(F& f, const char* name) {
    f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    ASSERT_NE(f, nullptr) << name;
  }
};

// The static keeps the module loaded until the process ends. If loading fails, module stays null,
// so the next call tries again and SetUp reports the failure.
KitLibrary& kit_library() {
  static KitLibrary lib;
  if (lib.module) return lib;
  const std::string kit = exe_folder() + "leadkit";
  const std::string copy = kit + "\\zenkrn_kit.dll";
  // FALSE lets the copy overwrite one left by an earlier run, so the module under test matches the
  // current build.
  CopyFileA((exe_folder() + "zenkrn.dll").c_str(), copy.c_str(), FALSE);
  char path[32768];
  const DWORD n = GetEnvironmentVariableA("PATH", path, sizeof path);
  // This must come before LoadLibraryA so that the kit folder is already searched first.
  // GetEnvironmentVariableA returns the needed size when the buffer is too small and 0 when the
  // variable is unset; both cases add an empty string instead of the old path.
  SetEnvironmentVariableA("PATH", (kit + ";" + std::string(path, n < sizeof path ? n : 0)).c_str());
  lib.module = LoadLibraryA(copy.c_str());
  if (!lib.module) return lib;
  lib.bind(lib.init, "DDInit");
  lib.bind(lib.destroy, "DDDestroy");
  lib.bind(lib.load_to_surface, "LoadBitmapToSurface");
  lib.bind(lib.remove, "DDRemoveBitmap");
  lib.bind(lib.lock, "DDGetSurfacePointer");
  lib.bind(lib.unlock, "DDReleaseSurfacePointer");
  lib.bind(lib.load, "LoadLeadBitmapBase");
  return lib;
}

class KitLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = &kit_library();
    ASSERT_NE(lib_->module, nullptr) << "the kit-loading copy of zenkrn.dll did not load";
    log_ = dir_.file("kit.log");
    SetEnvironmentVariableA("ZEN_KIT_LOG", log_.c_str());
    base_ = dir_.file("book.zb");
    add("big.png", zentest::png_file(400, 200, zentest::test_picture(400, 200)));
    add("tiny.bmp", zentest::bmp24_file(4, 4, zentest::test_picture(4, 4)));
  }
  void TearDown() override { SetEnvironmentVariableA("ZEN_KIT_LOG", nullptr); }

  // The item is stored under its bare file name, which is the name the tests pass to load.
  void add(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    basetest::write_file(path, bytes);
    ASSERT_GE(AddFile(base_.c_str(), path.c_str(), nullptr), 1);
  }

  // The calls logged since the last look.
  std::string calls() {
    std::stringstream s;
    {
      // The inner block closes the stream before DeleteFileA, since Windows refuses to delete a
      // file that is open without delete sharing. A log that does not exist yields an empty
      // string, so a check that a call is absent also passes when nothing was logged.
      std::ifstream in(log_);
      s << in.rdbuf();
    }
    DeleteFileA(log_.c_str());
    return s.str();
  }

  basetest::TempDir dir_;
  std::string base_, log_;
  KitLibrary* lib_ = nullptr;
};

TEST_F(KitLoad, NaturalSizeAndASmallItemHandedOverAs512Bytes) {
  // Zero width and height ask for the picture's own size, which the load writes back into p.
  TBitmapLoadParams p{};
  p.dithering = 2;
  ASSERT_EQ(lib_->load("tiny.bmp", base_.c_str(), &p), 1);
  EXPECT_EQ(p.width, 4);
  EXPECT_EQ(p.height, 4);
  EXPECT_EQ(p.information, 77);  // taken from the kit's bitmap
  EXPECT_NE(p.bitmap, nullptr);
  // The caller owns the returned bitmap and has to delete it.
  DeleteObject(p.bitmap);
  const std::string log = calls();
  EXPECT_NE(log.find("L_DefaultDithering 2\n"), std::string::npos) << log;
  // A 4 x 4 picture at 24 bits has only 4 * 12 = 48 bytes of pixels, yet the count is 512. The
  // size field must equal this build's sizeof(KitBitmap), so a changed struct layout shows up
  // here.
  EXPECT_NE(log.find("L_LoadFileOffset count=512 bits=0 preset=0 order=1 flags=3 size=" +
                     std::to_string(sizeof(zenkrn::display::kit::KitBitmap))),
            std::string::npos)
      << log;
  // Searching for both lines as one string also proves that nothing was logged between them.
  EXPECT_NE(log.find("L_DupPalette\nL_ChangeToDDB 4x4\n"), std::string::npos) << log;
}

TEST_F(KitLoad, SizeRulesReachTheKit) {
  TBitmapLoadParams aspect{};
  // The smaller ratio wins: 100/400 = 0.25 against 100/200 = 0.5, so 400 x 200 becomes 100 x 50.
  aspect.width = 100, aspect.height = 100, aspect.flags = 1;
  ASSERT_EQ(lib_->load("big.png", base_.c_str(), &aspect), 1);
  EXPECT_EQ(aspect.width, 100);
  EXPECT_EQ(aspect.height, 50);
  DeleteObject(aspect.bitmap);
  EXPECT_NE(calls().find("L_SizeBitmap 100 50 0\nL_DupPalette\nL_ChangeToDDB 100x50"), std::string::npos);

  TBitmapLoadParams resample{};
  // Without the aspect flag the size is taken as given, and resize_method 1 leads to
  // L_ResampleBitmap instead of L_SizeBitmap.
  resample.width = 40, resample.height = 30, resample.resize_method = 1;
  ASSERT_EQ(lib_->load("big.png", base_.c_str(), &resample), 1);
  DeleteObject(resample.bitmap);
  EXPECT_NE(calls().find("L_ResampleBitmap 40 30\n"), std::string::npos);

  TBitmapLoadParams never{};
  // Fitting 800 x 800 would mean enlarging to 800 x 400. With flags 3 the picture keeps its 400 x
  // 200, and resize_method comes back as -1.
  never.width = 800, never.height = 800, never.flags = 3;
  ASSERT_EQ(lib_->load("big.png", base_.c_str(), &never), 1);
  EXPECT_EQ(never.resize_method, -1);
  EXPECT_EQ(never.width, 400);
  EXPECT_EQ(never.height, 200);
  DeleteObject(never.bitmap);
  const std::string log = calls();
  EXPECT_EQ(log.find("L_SizeBitmap"), std::string::npos) << log;

  TBitmapLoadParams cut{};
  // The cut would end at column 390 + 50 = 440 of a picture 400 wide, so the load fails before any
  // copy is logged. The rows, 10 to 60, would fit.
  cut.source_x = 390, cut.source_y = 10, cut.width = 50, cut.height = 50;
  EXPECT_EQ(lib_->load("big.png", base_.c_str(), &cut), 0);
  EXPECT_EQ(calls().find("L_CopyBitmapRect"), std::string::npos);
}

TEST_F(KitLoad, PaletteReductionLoadsAt24BitsFirst) {
  PALETTEENTRY entries[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  // LOGPALETTE declares room for one entry only. The second one sits directly behind it in memory,
  // where CreatePalette reads it because the count is 2.
  struct {
    LOGPALETTE head;
    PALETTEENTRY more;
  } logical{{0x300, 2, {entries[0]}}, entries[1]};
  HPALETTE palette = CreatePalette(&logical.head);
  TBitmapLoadParams p{};
  p.bits_per_pixel = 8;
  p.dithering = 1;
  p.palette = palette;
  ASSERT_EQ(lib_->load("tiny.bmp", base_.c_str(), &p), 1);
  DeleteObject(p.bitmap);
  DeleteObject(palette);
  const std::string log = calls();
  // The request for 8 bits is passed on together with a preset of 24, and the reduction appears as
  // a separate L_ColorResBitmap call. These two searches do not check which came first.
  EXPECT_NE(log.find("bits=8 preset=24"), std::string::npos) << log;
  EXPECT_NE(log.find("L_ColorResBitmap bits=8 flags=65552 same=1"), std::string::npos) << log;
}

TEST_F(KitLoad, CutOutThroughTheStoreWithItsPixels) {
  HDC screen = GetDC(nullptr);
  const int depth = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  // Skipping here, before the window and display exist, leaves nothing to release.
  if (depth == 8) GTEST_SKIP() << "8-bit pixels are palette indexes";
  HWND window = CreateWindowA("STATIC", "stage", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  TDisplayConfig config{0, 0, 0, 200, 100, 0, window, 0, 1};
  TZenDDraw* display = nullptr;
  ASSERT_EQ(lib_->init(&display, &config, base_.c_str()), 0);
  // Source corner (30, 20), then a size of 16 x 8, all inside the 400 x 200 picture.
  TBitmapRequest request{30, 20, 16, 8, 0, 0};
  TBitmapEntry* entry = nullptr;
  ASSERT_EQ(lib_->load_to_surface(display, &entry, "big.png", &request), 2);
  // The full picture is freed straight after the cut is copied, before the palette step works on
  // the piece.
  EXPECT_NE(calls().find("L_CopyBitmapRect 30 20 16 8\nL_FreeBitmap\nL_DupPalette"), std::string::npos);
  TZenSurfaceDesc desc;
  ASSERT_EQ(lib_->lock(display, entry, {0, 0, 16, 8}, &desc, nullptr), 0);
  const int bytes = display->bits_per_pixel / 8;
  int wrong = 0;
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      uint32_t v = 0;
      // Copying into a zeroed value leaves the unused high bytes at 0 for 2-byte and 3-byte
      // pixels. Rows are stepped by pitch, which can be larger than 16 * bytes.
      std::memcpy(&v, static_cast<uint8_t*>(desc.surface) + size_t(y) * desc.pitch + size_t(x) * bytes, bytes);
      // The fourth byte of a 32-bit pixel holds no colour, so it is left out of the comparison.
      if (bytes == 4) v &= 0xFFFFFF;
      // Entry pixel (0, 0) is picture pixel (30, 20), and the last one, (15, 7), is (45, 27).
      const uint32_t rgb = zentest::test_colour_at(30 + x, 20 + y);
      // Swaps red and blue, because surface_colour takes blue in the high byte: 0x112233 becomes
      // 0x332211.
      const uint32_t bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
      wrong += v != zenkrn::display::surface_colour(display->pixel_format, display->bits_per_pixel, bgr);
    }
  EXPECT_EQ(wrong, 0);
  // Release runs inwards to outwards: the lock, the entry, the display that holds it, and last the
  // window the display was made for.
  lib_->unlock(display, entry, desc);
  lib_->remove(display, &entry);
  lib_->destroy(&display);
  DestroyWindow(window);
}

}  // namespace
