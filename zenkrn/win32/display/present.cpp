// DDSwap: the back surface to the screen, flipped (full screen) or blitted
// into the window through one of the transitions. The schedules come from
// display/transition; this file only runs their steps on DirectDraw.
#include <vector>

#include "display/display_state.h"
#include "display/transition.h"
#include "draw.h"
#include "library.h"
#include "platform/clock.h"
#include "store.h"
#include "surfaces.h"

namespace zenkrn::display {
namespace {

// Busy wait on the millisecond counter: short steps keep their timing
// better than a sleep would. Not on the tick count: it advances about every
// 16 ms, and a wipe of 480 one-millisecond pauses took 7.7 s, not 0.48 s.
void pause_ms(int32_t ms) {
  if (ms <= 0) return;
  const uint32_t start = platform::milliseconds();
  while (platform::milliseconds() - start < static_cast<uint32_t>(ms)) {
  }
}

struct Presentation {
  TZenDDraw* display;
  TZenRect source;  // in the back surface
  TZenRect dest;    // on the screen
  HRESULT last = DD_OK;

  int32_t width() const { return dest.right - dest.left; }
  int32_t height() const { return dest.bottom - dest.top; }

  void present(const TransitionStep& step) {
    const int32_t sw = source.right - source.left, sh = source.bottom - source.top;
    for (int i = 0; i < step.piece_count; ++i) {
      const Piece& p = step.pieces[i];
      const Piece s = source_piece(p, width(), height(), sw, sh);
      RECT to{dest.left + p.left, dest.top + p.top, dest.left + p.right, dest.top + p.bottom};
      RECT from{source.left + s.left, source.top + s.top, source.left + s.right, source.top + s.bottom};
      last = surface2(display->primary)->Blt(&to, surface2(display->back), &from, DDBLT_WAIT, nullptr);
    }
  }

  void run(const std::vector<TransitionStep>& steps, uint32_t fade, IDirectDrawSurface2* frame) {
    blend::PixelFormat format{};
    const bool blends = blend_format(display->bits_per_pixel, display->pixel_format, format);
    const TZenRect whole{0, 0, source.right - source.left, source.bottom - source.top};
    for (const TransitionStep& step : steps) {
      switch (step.action) {
        case StepAction::present:
          break;
        case StepAction::dissolve_blend:
          if (blends) blend_onto_back(display, frame, format, source.left, source.top, whole, step.blend_mode);
          break;
        case StepAction::dissolve_final: {
          RECT r = win_rect(whole);
          surface2(display->back)->BltFast(source.left, source.top, frame, &r, DDBLTFAST_WAIT | DDBLTFAST_NOCOLORKEY);
          break;
        }
        case StepAction::fade_tint:
          tint_back(display, source, fade, step.level);
          break;
      }
      present(step);
      pause_ms(step.pause_ms);
    }
  }

  // The new frame kept aside and the picture on screen copied into the back
  // surface; null when that cannot be done (the dissolve becomes a cut).
  IDirectDrawSurface2* prepare_dissolve() {
    IDirectDrawSurface2* frame = nullptr;
    const int32_t sw = source.right - source.left, sh = source.bottom - source.top;
    if (FAILED(create_offscreen(direct_draw(display), sw, sh, library().display.video_allowed(), &frame)))
      return nullptr;
    RECT from = win_rect(source);
    if (FAILED(frame->BltFast(0, 0, surface2(display->back), &from, DDBLTFAST_WAIT | DDBLTFAST_NOCOLORKEY))) {
      frame->Release();
      return nullptr;
    }
    RECT screen = win_rect(dest);
    surface2(display->back)->Blt(&from, surface2(display->primary), &screen, DDBLT_WAIT, nullptr);
    return frame;
  }
};

int32_t swap_full_screen(TZenDDraw* d, int32_t result) {
  const HRESULT flip = surface2(d->primary)->Flip(nullptr, DDFLIP_WAIT);
  if (flip == DDERR_SURFACELOST) {
    reload_lost_surfaces(d);
  } else {
    result = flip;
  }
  if (library().display.full_screen_blt && d->back) {
    RECT r = win_rect(d->clip);
    d->last_present_result = surface2(d->back)->BltFast(d->clip.left, d->clip.top, surface2(d->primary), &r,
                                                        DDBLTFAST_WAIT | DDBLTFAST_NOCOLORKEY);
  }
  return result;
}

void swap_windowed(TZenDDraw* d, int32_t code, int32_t duration) {
  RECT window{};
  if (!d->back || !d->primary || !GetWindowRect(static_cast<HWND>(d->config.window), &window)) return;
  const int32_t ww = window.right - window.left, wh = window.bottom - window.top;
  const int32_t sx = d->config.stage_x, sy = d->config.stage_y;
  Presentation p{d, {}, {}};
  if (d->scale && (ww != d->config.width || wh != d->config.height)) {
    p.source = {0, 0, d->config.width, d->config.height};
    p.dest = {window.left + sx, window.top + sy, window.right + sx, window.bottom + sy};
  } else {
    p.source = d->clip;
    const int32_t dx = window.left + sx, dy = window.top + sy;
    p.dest = {d->clip.left + dx, d->clip.top + dy, d->clip.right + dx, d->clip.bottom + dy};
  }
  code = transition_for_depth(code, d->bits_per_pixel);
  IDirectDrawSurface2* frame = nullptr;
  if (code == 301 && p.width() > 0 && p.height() > 0) {
    frame = p.prepare_dissolve();
    if (!frame) code = 0;
  }
  p.run(plan_transition(code, duration, p.width(), p.height()), fade_colour(code), frame);
  if (frame) frame->Release();
  d->last_present_result = p.last;
}

}  // namespace
}  // namespace zenkrn::display

namespace d = zenkrn::display;

extern "C" int32_t ZENCALL DDSwap(TZenDDraw* display, int32_t transition, int32_t duration, int32_t) {
  return d::guarded([&] {
    if (!display || !display->direct_draw) return d::kMissing;
    const int32_t result = d::check_lost_surfaces(display);
    if (display->last_present_result == static_cast<int32_t>(DDERR_SURFACEBUSY)) d::clip_to_whole(display);
    if (display->config.mode == 1) return d::swap_full_screen(display, result);
    d::swap_windowed(display, transition, duration);
    return result;
  });
}
