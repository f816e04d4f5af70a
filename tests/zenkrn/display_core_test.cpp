// The display engine's portable arithmetic: colour conversion, the clip
// clamp, CombineRect, entry keys and sharing, the load plan's size rules,
// and the built-in loader's cut and scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "display/colour.h"
#include "display/entry_list.h"
#include "display/geometry.h"
#include "display/load_plan.h"
#include "display/picture.h"
#include "library.h"
#include "zenkrn.h"

namespace {

using namespace zenkrn::display;

// The colour carries red in its lowest byte and the 24 and 32-bit results carry it in the highest,
// so 0x332211 turns into 0x112233 and the top byte 0xAA is dropped. For 0x00080402 in 5-6-5, red 2
// is shifted out, green 4 >> 2 is 1 and blue 8 >> 3 is 1, giving 0x0021. Format 0 returns the
// colour as it came, whatever the depth.
TEST(DisplayColour, ConvertsToEachLayout) {
  struct Case {
    int32_t format, bpp;
    uint32_t colour, expected;
  } cases[] = {
      {15, 16, 0x00FFFFFF, 0x7FFF}, {15, 16, 0x000000FF, 0x7C00}, {15, 16, 0x0000FF00, 0x03E0},
      {15, 16, 0x00FF0000, 0x001F}, {16, 16, 0x00FFFFFF, 0xFFFF}, {16, 16, 0x000000FF, 0xF800},
      {16, 16, 0x0000FF00, 0x07E0}, {16, 16, 0x00FF0000, 0x001F}, {16, 16, 0x00080402, 0x0021},
      {24, 24, 0x00332211, 0x112233}, {32, 32, 0xAA332211, 0x112233}, {0, 8, 0x00000005, 0x05},
      {0, 16, 0x00123456, 0x123456},
  };
  for (const Case& c : cases)
    EXPECT_EQ(surface_colour(c.format, c.bpp, c.colour), c.expected) << c.format << " " << std::hex << c.colour;
}

TEST(DisplayColour, FormatCodeFromDepthAndRedMask) {
  // Depth 16 alone does not decide: the red mask separates 15 from 16, and an unknown mask gives
  // 0. Depth 15 also gives 0, even with the 5-5-5 mask.
  struct Case {
    int32_t bpp;
    uint32_t red_mask;
    int32_t expected;
  } cases[] = {{16, 0x7C00, 15}, {16, 0xF800, 16}, {16, 0x001F, 0}, {24, 0xFF0000, 24},
               {32, 0xFF0000, 32}, {8, 0, 0},        {15, 0x7C00, 0}};
  for (const Case& c : cases) EXPECT_EQ(pixel_format_code(c.bpp, c.red_mask), c.expected) << c.bpp;
}

bool same(const TZenRect& a, const TZenRect& b) { return equal(a, b); }

TEST(DisplayRect, ClipClampKeepsInsideTheBackSurface) {
  // Left and top are only raised to 0, right and bottom only lowered to the surface size. A
  // rectangle wholly outside therefore comes out inverted, such as left 700 and right 640, and
  // code using the result must expect that.
  struct Case {
    TZenRect in, out;
  } cases[] = {
      {{-10, -10, 5000, 5000}, {0, 0, 640, 480}},
      {{10, 20, 30, 40}, {10, 20, 30, 40}},
      {{700, 500, 800, 600}, {700, 500, 640, 480}},  // only the four named clamps
  };
  for (const Case& c : cases) EXPECT_TRUE(same(clamp_to_surface(c.in, 640, 480), c.out));
}

TEST(DisplayRect, CombineRectAndRectIsEqual) {
  // Emptiness is judged by the sum of width and height, not by each one. {5, 5, 0, 10} has width
  // -5 and height 5, which add up to 0, so the other rectangle is returned alone. Two non-empty
  // ones give the smallest rectangle around both, gaps included.
  struct Case {
    TZenRect a, b, out;
  } cases[] = {
      {{0, 0, 0, 0}, {10, 10, 20, 20}, {10, 10, 20, 20}},
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {0, 0, 20, 20}},
      {{10, 10, 20, 20}, {0, 0, 0, 0}, {10, 10, 20, 20}},
      {{5, 5, 0, 10}, {1, 2, 3, 4}, {1, 2, 3, 4}},  // width + height 0: empty
      {{30, 30, 40, 40}, {0, 0, 5, 5}, {0, 0, 40, 40}},
  };
  for (const Case& c : cases) {
    // Filled with -1 so that a field left unwritten shows. The call must also return the very
    // pointer it was given.
    TZenRect out{-1, -1, -1, -1};
    EXPECT_EQ(CombineRect(&out, c.a, c.b), &out);
    EXPECT_TRUE(same(out, c.out)) << out.left << "," << out.top << "," << out.right << "," << out.bottom;
  }
  EXPECT_EQ(RectIsEqual({1, 2, 3, 4}, {1, 2, 3, 4}), 1);
  EXPECT_EQ(RectIsEqual({1, 2, 3, 4}, {1, 2, 3, 5}), 0);
}

TEST(DisplayEntries, KeysCarryTheSizeWhenOneIsAsked) {
  // A single nonzero side is enough for a suffix, as in 0X7. The pair -5 and 5 adds up to 0 and
  // gets none, just like 0 and 0. The whole key is lower case except the X.
  struct Case {
    const char* file;
    int32_t w, h;
    const char* key;
  } cases[] = {{"Pics\\Title.BMP", 0, 0, "pics\\title.bmp"},
               {"Title.BMP", 100, 50, "title.bmp::100X50"},
               {"a.png", 0, 7, "a.png::0X7"},
               {"a.png", -5, 5, "a.png"}};
  for (const Case& c : cases) {
    EXPECT_EQ(entry_key(c.file, c.w, c.h), c.key);
    // Taking the file name back out of the key must drop the size suffix but keep the path.
    EXPECT_EQ(key_file_name(entry_key(c.file, c.w, c.h)), lower_case(c.file));
  }
}

TEST(DisplayEntries, SharedByKeyAndBaseIgnoringCaseNewestFirst) {
  // Three entries that differ either in key or in base, so a lookup comparing only one of them
  // would find the wrong entry. They live on the stack and the list merely links them.
  TBitmapEntry a, b, c, loose;
  a.key = "title.bmp", a.base = "book.zb";
  b.key = "title.bmp::10X10", b.base = "book.zb";
  c.key = "title.bmp", c.base = "other.zb";
  TBitmapEntry* head = nullptr;
  // Each link goes to the front, leaving c, b, a.
  for (TBitmapEntry* e : {&a, &b, &c}) link_at_head(head, e);
  EXPECT_EQ(head, &c);
  // The search passes c, whose base differs, and b, whose key differs.
  EXPECT_EQ(find_entry(head, "TITLE.BMP", "Book.ZB"), &a);
  EXPECT_EQ(find_entry(head, "title.bmp::10x10", "book.zb"), &b);
  EXPECT_EQ(find_entry(head, "title.bmp", "third.zb"), nullptr);

  // Its links are empty, which must not be mistaken for being the only entry and clear the head.
  unlink(head, &loose);  // never linked: nothing moves
  EXPECT_EQ(head, &c);
  unlink(head, &c);
  EXPECT_EQ(head, &b);
  // Here a is the tail, so the head stays and b.next has to become null.
  unlink(head, &a);
  EXPECT_EQ(head, &b);
  EXPECT_EQ(b.next, nullptr);
  unlink(head, &b);
  EXPECT_EQ(head, nullptr);
}

// On Windows the exports run inside zenkrn.dll, whose library state this
// program cannot see; the switches are checked on the native build.
#if !defined(_WIN32)
TEST(DisplaySwitches, ForcingKeepsVideoSurfacesAllowed) {
  auto& state = zenkrn::library().display;
  // This state belongs to the whole process; the copy is put back at the end so that no later test
  // inherits these switches.
  const auto saved = state;
  ForceVideoSurfaces(0x100);  // only the low byte counts
  EXPECT_FALSE(state.video_allowed());
  ForceVideoSurfaces(1);
  // While 1 is forced, disallowing has no effect. Forcing 0 afterwards does turn video surfaces
  // off.
  AllowVideoSurfaces(0);
  EXPECT_TRUE(state.video_allowed());
  ForceVideoSurfaces(0);
  EXPECT_FALSE(state.video_allowed());
  UseFullScreenBlt(0);
  EXPECT_FALSE(state.full_screen_blt);
  state = saved;
}
#endif

TEST(DisplayRecord, PrimaryInfoAndStageOffset) {
  TZenDDraw display{};
  TBitmapEntry entry;
  display.bits_per_pixel = 16;
  display.pixel_format = 16;
  display.palette_source = &entry;
  display.config.stage_x = 5;
  display.config.stage_y = 7;
  TPrimaryInfo info{};
  EXPECT_EQ(DDGetPrimaryInfo(&display, &info), 0);
  EXPECT_EQ(info.bits_per_pixel, 16);
  EXPECT_EQ(info.pixel_format, 16);
  EXPECT_EQ(info.palette_source, &entry);
  // Success is 0; a missing display is reported as 10 rather than being read.
  EXPECT_EQ(DDGetPrimaryInfo(nullptr, &info), 10);

  TZenPoint previous{};
  // previous receives the offset as it was before the addition, 5 and 7, which lets a caller
  // restore it. The deltas are then added: 5 + 10 = 15 and 7 - 20 = -13.
  DDAddStageOffset(&previous, &display, 10, -20);
  EXPECT_EQ(previous.x, 5);
  EXPECT_EQ(previous.y, 7);
  EXPECT_EQ(display.config.stage_x, 15);
  EXPECT_EQ(display.config.stage_y, -13);
  // 0x10000 has nothing in its low 16 bits and reads back as 0, so a nonzero argument does not
  // guarantee a nonzero scale.
  EXPECT_EQ(SetDoScale(&display, 0x10000), 0);
  EXPECT_EQ(display.scale, 0);
  EXPECT_EQ(SetDoScale(&display, 1), 0);
  EXPECT_EQ(display.scale, 1);
}

TEST(LoadPlan, RoundsHalvesToEvenAndRaisesSmallItems) {
  // Exact halves go to the even neighbour, so 1.5 and 2.5 both give 2 and 3.5 gives 4; std::round
  // would turn 2.5 into 3.
  struct Case {
    double value;
    int64_t expected;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {2.4, 2}, {2.6, 3}, {3.5, 4}, {-0.5, 0}};
  for (const Case& c : cases) EXPECT_EQ(round_half_even(c.value), c.expected) << c.value;
  // 512 is a floor, not a block size: 0 and 100 are raised to it, while 513 passes unchanged.
  EXPECT_EQ(load_byte_count(100), 512);
  EXPECT_EQ(load_byte_count(0), 512);
  EXPECT_EQ(load_byte_count(513), 513);
}

TEST(LoadPlan, SizeRulesForA400By200Picture) {
  // Flag bit 1 keeps the aspect ratio: 400 by 200 fitted into 100 by 100 becomes 100 by 50. Bit 2
  // forbids enlarging, so 800 by 800 falls back to the natural size with method -1. A nonzero
  // source position asks for a cut-out, which must lie inside the picture: 10 + 50 exceeds 40 and
  // is refused. The huge request is 10,000,000,000 pixels, more than 32 bits hold.
  struct Case {
    const char* what;
    int32_t x, y, w, h, method, flags;  // request
    int32_t pw, ph;                     // picture
    LoadPlan::Action action;
    int32_t out_w, out_h, out_method;
  } cases[] = {
      {"natural", 0, 0, 0, 0, 0, 0, 400, 200, LoadPlan::kNatural, 400, 200, 0},
      {"width only", 0, 0, 100, 0, 0, 0, 400, 200, LoadPlan::kNatural, 400, 200, 0},
      {"keep aspect", 0, 0, 100, 100, 0, 1, 400, 200, LoadPlan::kResize, 100, 50, 0},
      {"keep aspect resample", 0, 0, 100, 100, 1, 1, 400, 200, LoadPlan::kResize, 100, 50, 1},
      {"never enlarge", 0, 0, 800, 800, 0, 3, 400, 200, LoadPlan::kNatural, 400, 200, -1},
      {"enlarge allowed", 0, 0, 800, 800, 0, 1, 400, 200, LoadPlan::kResize, 800, 400, 0},
      {"shrink with never enlarge", 0, 0, 200, 200, 0, 3, 400, 200, LoadPlan::kResize, 200, 100, 0},
      {"half to even", 0, 0, 5, 100, 0, 1, 2, 1, LoadPlan::kResize, 5, 2, 0},  // 2.5 -> 2
      {"exact size", 0, 0, 30, 20, 0, 0, 400, 200, LoadPlan::kResize, 30, 20, 0},
      {"no method keeps the picture", 0, 0, 30, 20, 7, 0, 400, 200, LoadPlan::kNatural, 400, 200, 7},
      {"cut-out", 10, 10, 20, 20, 0, 0, 40, 40, LoadPlan::kCutOut, 20, 20, 0},
      {"cut-out too big", 10, 10, 50, 50, 0, 0, 40, 40, LoadPlan::kRefuse, 50, 50, 0},
      {"cut-out negative", -1, 10, 5, 5, 0, 0, 40, 40, LoadPlan::kRefuse, 5, 5, 0},
      {"negative size", 0, 0, -5, -5, 0, 0, 40, 40, LoadPlan::kRefuse, -5, -5, 0},
      {"huge", 0, 0, 100000, 100000, 0, 0, 40, 40, LoadPlan::kRefuse, 100000, 100000, 0},
  };
  for (const Case& c : cases) {
    TBitmapLoadParams p{};
    p.source_x = c.x, p.source_y = c.y, p.width = c.w, p.height = c.h, p.resize_method = c.method,
    p.flags = c.flags;
    // p is both input and output: the plan writes the final size and method back into it, and
    // these are checked along with the plan. A refused request keeps its sizes as asked.
    const LoadPlan plan = plan_load(p, c.pw, c.ph);
    EXPECT_EQ(plan.action, c.action) << c.what;
    EXPECT_EQ(p.width, c.out_w) << c.what;
    EXPECT_EQ(p.height, c.out_h) << c.what;
    EXPECT_EQ(p.resize_method, c.out_method) << c.what;
    if (plan.action != LoadPlan::kRefuse) {
      EXPECT_EQ(plan.width, c.out_w) << c.what;
      EXPECT_EQ(plan.height, c.out_h) << c.what;
    }
  }
}

// Each pixel's value is its own index, so a result shows which source pixel it came from: in a
// picture 4 wide, 6 is row 1, column 2.
Picture numbered(int32_t w, int32_t h) {
  Picture p;
  p.width = w, p.height = h;
  for (int32_t i = 0; i < w * h; ++i) p.pixels.push_back(uint32_t(i));
  return p;
}

TEST(LoadPicture, CutResizeResample) {
  // Starts at row 1, column 1, which is index 1 * 4 + 1 = 5; the next row begins 4 later, at 9.
  const Picture cut = cut_out(numbered(4, 3), 1, 1, 2, 2);
  EXPECT_EQ(cut.pixels, (std::vector<uint32_t>{5, 6, 9, 10}));

  // Resizing repeats whole pixels and mixes none: at double size each one becomes a 2 by 2 block.
  const Picture big = resize(numbered(2, 2), 4, 4);
  EXPECT_EQ(big.pixels, (std::vector<uint32_t>{0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3}));

  // Resampling does mix. The end pixels land exactly on the source's ends, and the middle one
  // takes half of 0xC8, which is 0x64, in each channel.
  Picture two;
  two.width = 2, two.height = 1, two.pixels = {0x00000000, 0x00C8C8C8};
  const Picture mixed = resample(two, 3, 1);
  EXPECT_EQ(mixed.pixels[0], 0x00000000u);
  EXPECT_EQ(mixed.pixels[1], 0x00646464u);  // the middle is half of each
  EXPECT_EQ(mixed.pixels[2], 0x00C8C8C8u);

  // The weights must add up to a whole in both directions, or a flat colour would darken or
  // brighten. The sizes are uneven, one side enlarged and one shrunk, and 7 * 2 gives the 14
  // pixels.
  Picture flat;
  flat.width = 3, flat.height = 3, flat.pixels.assign(9, 0x00123456);
  EXPECT_EQ(resample(flat, 7, 2).pixels, std::vector<uint32_t>(14, 0x00123456));
}

}  // namespace
