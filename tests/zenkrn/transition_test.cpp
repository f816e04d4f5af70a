// The transition schedules: coverage, strip order, the centre boxes, the
// pauses and the cases that present nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/transition.h"

namespace {

using namespace zenkrn::display;

// The coverage and empty-frame tests run over this list alone, so a code added to the planner
// needs an entry here to get either check.
constexpr int32_t kCodes[] = {0, 101, 201, 202, 203, 204, 301, 401, 402, 403, 501, 502, 503, 601, 602};
// Every width is paired with every height, which gives single-pixel, odd, even, wide, high and
// square frames.
constexpr int32_t kSizes[] = {1, 2, 5, 6};

// The grid holds a mark per pixel, not a count, so pieces may overlap: code 501 draws its middle
// strip twice and still passes.
TEST(Transition, EveryPixelIsPresentedAndNoPieceLeavesTheFrame) {
  for (int32_t code : kCodes) {
    for (int32_t w : kSizes) {
      for (int32_t h : kSizes) {
        SCOPED_TRACE(testing::Message() << "code " << code << " " << w << "x" << h);
        std::vector<int> seen(static_cast<size_t>(w * h), 0);
        const auto steps = plan_transition(code, 100, w, h);
        ASSERT_FALSE(steps.empty());
        for (const auto& s : steps) {
          for (int i = 0; i < s.piece_count; ++i) {
            const Piece& p = s.pieces[i];
            // These asserts must come before the marking loop. A piece outside the frame would
            // make y * w + x index past the grid, or land in the wrong row.
            ASSERT_TRUE(p.left >= 0 && p.top >= 0 && p.right <= w && p.bottom <= h);
            // Right and bottom are exclusive, so a piece with left equal to right would hold no
            // pixels and counts as a failure.
            ASSERT_TRUE(p.left < p.right && p.top < p.bottom);
            for (int32_t y = p.top; y < p.bottom; ++y)
              for (int32_t x = p.left; x < p.right; ++x) seen[static_cast<size_t>(y * w + x)] = 1;
          }
        }
        // The index i is row i / w, column i % w: pixel 7 in a frame 5 wide is row 1, column 2.
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << "pixel " << i;
      }
    }
  }
}

// Each step's pieces written as the columns (or rows) they hold, in order.
std::vector<std::vector<int32_t>> strips(int32_t code, int32_t w, int32_t h, bool columns) {
  std::vector<std::vector<int32_t>> out;
  for (const auto& s : plan_transition(code, 0, w, h)) {
    std::vector<int32_t> at;
    // Only the leading edge is recorded. The thickness of a strip is not seen here, so a strip of
    // the wrong width shows up only in the coverage test.
    for (int i = 0; i < s.piece_count; ++i) at.push_back(columns ? s.pieces[i].left : s.pieces[i].top);
    out.push_back(at);
  }
  return out;
}

TEST(Transition, StripsComeInTheirOrder) {
  using V = std::vector<std::vector<int32_t>>;
  // The columns flag says which edge the expected numbers are, left for columns and top for rows.
  // A step with two entries draws two strips before the next pause.
  struct Case {
    int32_t code, w, h;
    bool columns;
    V expected;
  } cases[] = {
      {201, 3, 5, false, {{0}, {1}, {2}, {3}, {4}}},
      {202, 3, 5, false, {{4}, {3}, {2}, {1}, {0}}},
      {203, 4, 2, true, {{0}, {1}, {2}, {3}}},
      {204, 4, 2, true, {{3}, {2}, {1}, {0}}},
      {401, 5, 3, true, {{2}, {1, 3}, {0, 4}}},
      // even width: strips start at c and c + 1; the right one leaves the frame first
      {401, 6, 3, true, {{3, 4}, {2, 5}, {1}, {0}}},
      {401, 1, 3, true, {{0}}},
      {402, 3, 5, false, {{2}, {1, 3}, {0, 4}}},
      {501, 5, 3, true, {{0, 4}, {1, 3}, {2, 2}}},
      {501, 6, 3, true, {{0, 5}, {1, 4}, {2, 3}, {3, 2}}},
      {502, 3, 2, false, {{0, 1}, {1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " " << c.w << "x" << c.h);
    EXPECT_EQ(strips(c.code, c.w, c.h, c.columns), c.expected);
  }
}

TEST(Transition, InterlaceDrawsEvenRowsThenEvenColumnsThenTheRest) {
  const auto steps = plan_transition(101, 1000, 5, 4);
  // A 5x4 frame has even rows 0 and 2, even columns 0, 2 and 4, and one closing piece, so steps
  // 0-1 are rows, 2-4 columns and 5 the rest.
  ASSERT_EQ(steps.size(), 2u + 3u + 1u);
  EXPECT_EQ(steps[0].pieces[0].top, 0);
  EXPECT_EQ(steps[1].pieces[0].top, 2);
  EXPECT_EQ(steps[2].pieces[0].left, 0);
  EXPECT_EQ(steps[4].pieces[0].left, 4);
  const Piece last = steps[5].pieces[0];
  EXPECT_EQ(last.right, 4);  // odd width: the last column is left to the column pass
  EXPECT_EQ(last.bottom, 4);
  // The duration of 1000 passed above has no effect on this code.
  for (const auto& s : steps) EXPECT_EQ(s.pause_ms, 0);
}

// Compares all four edges but reports only true or false, so callers rely on their trace line to
// tell which frame size failed.
bool same(const Piece& a, const Piece& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Code 403 must begin with the very box code 503 ends with. The expected boxes leave the same
// margin on all four sides, 1 for 5x6 and 2 for 6x6, so one-pixel rings around them meet the
// frame's edges together.
TEST(Transition, BoxesStartOrEndWithTheCentreBox) {
  struct Case {
    int32_t w, h;
    Piece box;  // cut to the frame
  } cases[] = {
      {5, 5, {1, 1, 4, 4}},  // r(2.5) = 2
      {6, 6, {2, 2, 4, 4}},  // r(3) = 3
      {6, 2, {0, 0, 6, 2}},  // wider than high: stretched left and right by 2
      {2, 5, {0, 0, 2, 5}},  // higher than wide: stretched up and down by 1
      {1, 1, {0, 0, 1, 1}},
      {5, 6, {1, 1, 4, 5}},  // r(2.5) = 2, r(3) = 3: box (1,2,4,4) grown up and down by 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const auto out = plan_transition(403, 0, c.w, c.h);
    const auto in = plan_transition(503, 0, c.w, c.h);
    ASSERT_EQ(out.front().piece_count, 1);
    EXPECT_TRUE(same(out.front().pieces[0], c.box));
    ASSERT_EQ(in.back().piece_count, 1);
    EXPECT_TRUE(same(in.back().pieces[0], c.box));
  }
  // Box in: the first ring is the frame's outline.
  const auto in = plan_transition(503, 0, 6, 6);
  // The side columns take the full height, 0 to 6, and the top and bottom rows run only from 1 to
  // 5, so no corner is drawn twice.
  ASSERT_EQ(in.front().piece_count, 4);
  EXPECT_TRUE(same(in.front().pieces[0], {0, 0, 1, 6}));
  EXPECT_TRUE(same(in.front().pieces[1], {5, 0, 6, 6}));
  EXPECT_TRUE(same(in.front().pieces[2], {1, 0, 5, 1}));
  EXPECT_TRUE(same(in.front().pieces[3], {1, 5, 5, 6}));
}

TEST(Transition, PausesAreTheDurationDividedPerStep) {
  // The pause is a whole-number quotient, and the divisor is not always the number of steps. Code
  // 401 at width 5 takes three steps, yet 11 gives 2, which is 11 / 5 and not 11 / 3. The fades
  // have eight steps but divide by nine: 20 gives 2 and 8 gives 0.
  struct Case {
    int32_t code, duration, w, h, pause;
  } cases[] = {
      {201, 480, 7, 480, 1}, {201, 100, 7, 480, 0}, {202, 13, 5, 6, 2},  {203, 13, 5, 6, 2},
      {204, 12, 6, 5, 2},    {401, 11, 5, 2, 2},    {402, 13, 2, 6, 2},  {403, 12, 6, 6, 2},
      {501, 10, 5, 9, 2},    {502, 12, 9, 6, 2},    {503, 12, 5, 9, 2},  {301, 25, 3, 3, 2},
      {601, 20, 3, 3, 2},    {602, 8, 3, 3, 0},     {203, 4, 5, 5, 0},   {201, -50, 5, 5, 0},
      {0, 1000, 5, 5, 0},    {101, 1000, 5, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " duration " << c.duration);
    const auto steps = plan_transition(c.code, c.duration, c.w, c.h);
    ASSERT_FALSE(steps.empty());
    int with_pause = 0;
    for (const auto& s : steps) {
      if (s.pause_ms != 0) {
        EXPECT_EQ(s.pause_ms, c.pause);
        ++with_pause;
      }
    }
    // A step without a pause is allowed in a plan that has pauses, so a non-zero case only asks
    // that at least one step carries the expected value.
    if (c.pause == 0) EXPECT_EQ(with_pause, 0);
    else EXPECT_GT(with_pause, 0);
  }
}

TEST(Transition, DissolveAndFadeLevels) {
  std::vector<int32_t> levels;
  const auto dissolve = plan_transition(301, 100, 4, 4);
  // Ten blend steps with falling levels and one closing step of a different action, which the loop
  // below leaves out.
  ASSERT_EQ(dissolve.size(), 11u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(dissolve[i].action, StepAction::dissolve_blend);
    levels.push_back(dissolve[i].level);
  }
  EXPECT_EQ(levels, (std::vector<int32_t>{60, 57, 54, 51, 48, 44, 38, 32, 19, 6}));
  EXPECT_EQ(dissolve.back().action, StepAction::dissolve_final);

  // Both fades share one schedule and differ only in the colour checked at the end. Seven steps
  // hold level 50 and the eighth drops to 0; the pause is 90 / 9 = 10.
  for (int32_t code : {601, 602}) {
    const auto fade = plan_transition(code, 90, 4, 4);
    ASSERT_EQ(fade.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(fade[i].action, StepAction::fade_tint);
      EXPECT_EQ(fade[i].level, i < 7 ? 50 : 0);
      EXPECT_EQ(fade[i].pause_ms, 10);
    }
  }
  EXPECT_EQ(fade_colour(601), 0u);
  EXPECT_EQ(fade_colour(602), 0xFFFFFFu);
}

// An empty plan is the answer for an unknown code and for a frame without pixels. A negative width
// counts as empty too, and must not reach the size arithmetic.
TEST(Transition, NothingForUnknownCodesOrEmptyFrames) {
  EXPECT_TRUE(plan_transition(999, 100, 5, 5).empty());
  EXPECT_TRUE(plan_transition(-1, 100, 5, 5).empty());
  for (int32_t code : kCodes) {
    EXPECT_TRUE(plan_transition(code, 100, 0, 5).empty()) << code;
    EXPECT_TRUE(plan_transition(code, 100, 5, 0).empty()) << code;
    EXPECT_TRUE(plan_transition(code, 100, -3, 5).empty()) << code;
  }
}

// In this table depth matters to 301, 601 and 602 only: at 4 and 8 bits they become code 0, at 12
// and 15 they become -1, and from 16 up they stay. Since -1 is an unknown code, planning it
// presents nothing. Code 201 keeps its number at 8 bits, and the unknown 999 passes through
// unchanged.
TEST(Transition, DepthDecidesDissolveAndFades) {
  struct Case {
    int32_t code, depth, runs;
  } cases[] = {{301, 8, 0},    {601, 4, 0},    {602, 16, 602}, {301, 24, 301},
               {601, 32, 601}, {301, 15, -1},  {602, 12, -1},  {201, 8, 201}, {999, 16, 999}};
  for (const auto& c : cases) EXPECT_EQ(transition_for_depth(c.code, c.depth), c.runs) << c.code;
}

TEST(Transition, SourcePiecesFollowTheDestination) {
  // Same size: unchanged. Twice the size on screen: whole rows stay whole.
  EXPECT_TRUE(same(source_piece({1, 2, 3, 4}, 5, 5, 5, 5), {1, 2, 3, 4}));
  EXPECT_TRUE(same(source_piece({0, 3, 10, 4}, 10, 8, 5, 4), {0, 3, 5, 4}));
}

TEST(Transition, HalfRoundsToEven) {
  // Ties occur at odd n and go to the even neighbour: 1 gives 0, 3 gives 2, 5 gives 2 and 7 gives
  // 4. Rounding halves up would give 1 and 3 for n = 1 and 5 and shift the centre boxes.
  const int32_t expected[] = {0, 0, 1, 2, 2, 2, 3, 4, 4};  // r(n / 2) for n = 0..8
  for (int32_t n = 0; n <= 8; ++n) EXPECT_EQ(half_rounded_even(n), expected[n]) << n;
}

}  // namespace
