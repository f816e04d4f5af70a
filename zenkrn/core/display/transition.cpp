/*
 * Turns a transition code into a list of timed steps, each naming parts of the picture and an
 * action; nothing is drawn here. plan_transition checks the code and size, derives the pauses and
 * lets one Schedule collect the steps, clipping each piece on the way in. The dissolve and the
 * fades repeat the whole picture with changing actions or levels, while the other codes present
 * it, mostly in strips. transition_for_depth may replace a code first, and its -1 yields an empty
 * plan.
 */
#include "display/transition.h"

#include <algorithm>

#include "blend/blend_surface.h"

namespace zenkrn::display {

namespace {

// Blend modes of the dissolve's ten steps, oldest picture first.
constexpr int32_t kDissolveModes[10] = {195, 190, 185, 180, 175, 170, 160, 150, 130, 110};
constexpr int32_t kFadeLevel = 50;
constexpr int32_t kFadeTints = 7;

// Whole milliseconds, rounded down: 1000 over 640 columns pauses 1 ms, and 500 over 640 does not
// pause at all. A negative duration also gives 0. The divisor must not be 0.
int32_t pause_of(int32_t duration, int32_t divisor) {
  const int32_t pause = duration / divisor;
  return pause > 0 ? pause : 0;
}

// Collects the steps, cutting every piece to the destination (strips of the
// opening transitions may reach past an edge in their last step).
class Schedule {
 public:
  Schedule(int32_t width, int32_t height) : width_(width), height_(height) {}

  // The reference returned points into steps_ and is valid only until the next step is added, as
  // the vector may then move its elements.
  TransitionStep& step(std::initializer_list<Piece> pieces, int32_t pause,
                       StepAction action = StepAction::present, int32_t level = 0) {
    TransitionStep s;
    s.action = action;
    s.level = level;
    s.pause_ms = pause;
    for (const Piece& p : pieces) {
      const Piece cut{std::max(p.left, 0), std::max(p.top, 0), std::min(p.right, width_),
                      std::min(p.bottom, height_)};
      // Pieces that survive are packed to the front, so piece_count can be lower than the number
      // passed in. The box transitions pass four, which s.pieces must have room for.
      if (cut.left < cut.right && cut.top < cut.bottom) s.pieces[s.piece_count++] = cut;
    }
    // A step whose pieces all fell outside still keeps its pause and its
    // action, so the timing stays that of the schedule.
    steps_.push_back(s);
    return steps_.back();
  }
  Piece whole() const { return {0, 0, width_, height_}; }
  Piece row(int32_t y, int32_t from, int32_t to) const { return {from, y, to, y + 1}; }
  Piece row(int32_t y) const { return row(y, 0, width_); }
  Piece column(int32_t x, int32_t from, int32_t to) const { return {x, from, x + 1, to}; }
  Piece column(int32_t x) const { return column(x, 0, height_); }
  std::vector<TransitionStep> take() { return std::move(steps_); }

 private:
  int32_t width_, height_;
  std::vector<TransitionStep> steps_;
};

// The centre box of the box transitions, stretched along the longer side so
// that the box reaches every edge at the same time.
Piece centre_box(int32_t w, int32_t h) {
  // For 640 by 480 the halves are 320 and 240, and the 2 by 2 centre grows sideways by 80 to (239,
  // 239, 401, 241). Left and top come out equal, so the loops over the rings need to test only
  // box.left.
  const int32_t rw = half_rounded_even(w), rh = half_rounded_even(h);
  Piece box{rw - 1, rh - 1, w - rw + 1, h - rh + 1};
  if (h > w) {
    box.top -= rh - rw;
    box.bottom += rh - rw;
  } else if (w > h) {
    box.left -= rw - rh;
    box.right += rw - rh;
  }
  return box;
}

void interlace(Schedule& s, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; y += 2) s.step({s.row(y)}, 0);
  for (int32_t x = 0; x < w; x += 2) s.step({s.column(x)}, 0);
  // With an odd width the last column is left out, because its even index means the column pass
  // has already presented it.
  s.step({{0, 0, w - (w % 2), h}}, 0);
}

// 401 / 402: two strips leave the centre line outward.
void open_from_centre(Schedule& s, bool columns, int32_t extent, int32_t pause) {
  auto strip = [&](int32_t at) { return columns ? s.column(at) : s.row(at); };
  const int32_t c = extent / 2;
  int32_t low = c, high = c + 1;
  if (extent % 2 != 0) {
    s.step({strip(c)}, 0);
    low = c - 1;
  }
  for (; low >= 0; --low, ++high) s.step({strip(low), strip(high)}, pause);
}

// 501 / 502: two strips come in from the edges to the centre line.
void close_to_centre(Schedule& s, bool columns, int32_t extent, int32_t pause) {
  auto strip = [&](int32_t at) { return columns ? s.column(at) : s.row(at); };
  // The strips meet or cross at the middle, so no line is missed: extent 5 ends with (2,2), while
  // extent 4 ends with (2,1), repeating the pair before it.
  const int32_t stop = half_rounded_even(extent);
  for (int32_t low = 0, high = extent - 1; low <= stop; ++low, --high)
    s.step({strip(low), strip(high)}, pause);
}

void box_out(Schedule& s, int32_t w, int32_t h, int32_t pause) {
  const Piece box = centre_box(w, h);
  s.step({box}, 0);
  // Each ring is one pixel thick and lies just outside the previous one. At 640 by 480, k runs to
  // 239, where the ring is the surface's outer edge.
  for (int32_t k = 1; box.left - k >= 0; ++k) {
    const Piece ring{box.left - k, box.top - k, box.right + k, box.bottom + k};
    s.step({s.column(ring.left, ring.top, ring.bottom), s.column(ring.right - 1, ring.top, ring.bottom),
            s.row(ring.top, ring.left, ring.right), s.row(ring.bottom - 1, ring.left, ring.right)},
           pause);
  }
}

void box_in(Schedule& s, int32_t w, int32_t h, int32_t pause) {
  const Piece box = centre_box(w, h);
  for (int32_t k = 0; k <= box.left; ++k) {
    // The rows start one pixel in and stop one short because the two columns already contain the
    // corners.
    s.step({s.column(k, k, h - k), s.column(w - 1 - k, k, h - k), s.row(k, k + 1, w - 1 - k),
            s.row(h - 1 - k, k + 1, w - 1 - k)},
           pause);
  }
  // The last outline runs along the box's own border; this step presents its inside as well.
  s.step({box}, 0);
}

}  // namespace

int32_t half_rounded_even(int32_t n) {
  // 5 gives 2 and 7 gives 4: a half of 2.5 or 3.5 goes to its even neighbour.
  const int32_t half = n / 2;
  if (n % 2 == 0) return half;
  return half % 2 == 0 ? half : half + 1;
}

uint32_t fade_colour(int32_t code) { return code == 602 ? 0xFFFFFFu : 0u; }

// plan_transition returns early for codes not listed here, so a new transition needs an entry in
// both switches.
bool is_known_transition(int32_t code) {
  switch (code) {
    case 0: case 101: case 201: case 202: case 203: case 204: case 301:
    case 401: case 402: case 403: case 501: case 502: case 503: case 601: case 602:
      return true;
    default:
      return false;
  }
}

int32_t transition_for_depth(int32_t code, int32_t depth) {
  if (code != 301 && code != 601 && code != 602) return code;
  // At 8 bits or less the blending codes fall back to 0, the plain one-step presentation. A depth
  // of 15 is in neither group and gives -1.
  if (depth <= 8) return 0;
  if (depth == 16 || depth == 24 || depth == 32) return code;
  return -1;  // nothing to present
}

std::vector<TransitionStep> plan_transition(int32_t code, int32_t duration, int32_t width,
                                            int32_t height) {
  // This test must come before the pauses are computed, since they divide by width and height.
  if (width <= 0 || height <= 0 || !is_known_transition(code)) return {};
  Schedule s(width, height);
  const int32_t by_width = pause_of(duration, width), by_height = pause_of(duration, height);
  switch (code) {
    case 0:
      s.step({s.whole()}, 0);
      break;
    case 101:
      interlace(s, width, height);
      break;
    case 201:
      for (int32_t y = 0; y < height; ++y) s.step({s.row(y)}, by_height);
      break;
    case 202:
      for (int32_t y = height - 1; y >= 0; --y) s.step({s.row(y)}, by_height);
      break;
    case 203:
      for (int32_t x = 0; x < width; ++x) s.step({s.column(x)}, by_width);
      break;
    case 204:
      for (int32_t x = width - 1; x >= 0; --x) s.step({s.column(x)}, by_width);
      break;
    case 301: {
      const int32_t pause = pause_of(duration, 10);
      for (int32_t mode : kDissolveModes) {
        // Mode 195 gives level 60 and mode 110 gives level 6. blend_mode is set through the
        // returned reference before another step can invalidate it.
        s.step({s.whole()}, pause, StepAction::dissolve_blend, blend::level_from_mode(mode)).blend_mode = mode;
      }
      s.step({s.whole()}, 0, StepAction::dissolve_final);
      break;
    }
    case 401:
      open_from_centre(s, true, width, by_width);
      break;
    case 402:
      open_from_centre(s, false, height, by_height);
      break;
    case 403:
      box_out(s, width, height, by_width);
      break;
    case 501:
      close_to_centre(s, true, width, by_width);
      break;
    case 502:
      close_to_centre(s, false, height, by_height);
      break;
    case 503:
      box_in(s, width, height, by_width);
      break;
    case 601:
    case 602: {
      // Seven tints and one step at level 0 each wait a ninth of the duration: 900 ms gives eight
      // pauses of 100.
      const int32_t pause = pause_of(duration, 9);
      for (int32_t i = 0; i < kFadeTints; ++i)
        s.step({s.whole()}, pause, StepAction::fade_tint, kFadeLevel);
      s.step({s.whole()}, pause, StepAction::fade_tint, 0);
      break;
    }
  }
  return s.take();
}

// Coordinates carry over one to one, capped at the source's size, except that an edge on the
// destination's border maps to the source's border. With a destination 640 wide and a source 800
// wide, 100 stays 100 but 640 becomes 800, so the last column's piece spans 639 to 800.
Piece source_piece(const Piece& p, int32_t width, int32_t height, int32_t source_width,
                   int32_t source_height) {
  auto map = [](int32_t v, int32_t extent, int32_t source_extent) {
    return v >= extent ? source_extent : std::min(v, source_extent);
  };
  return {map(p.left, width, source_width), map(p.top, height, source_height),
          map(p.right, width, source_width), map(p.bottom, height, source_height)};
}

}  // namespace zenkrn::display
