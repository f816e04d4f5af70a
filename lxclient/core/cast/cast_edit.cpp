// TCast_02's mouse handling while a movie is edited: press, grid-snapped
// drag, release, double click and right button.
#include <cstdint>
#include <limits>

#include "cast/cast_base.h"

namespace lxclient {

namespace {

constexpr char kCastMove[] = "CastMove";

std::int16_t clamp16(std::int64_t v) {
  if (v < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  if (v > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(v);
}

// A grid step from the host; below 1 (no grid) counts as 1, which leaves
// the position unsnapped instead of dividing by zero.
std::int64_t grid_step(LXSLOT answer) { return answer < 1 ? 1 : answer > 0x7fffffff ? 0x7fffffff : answer; }

// The record of 10105 and 10106.
TCast_02::Slots move_slots(std::int16_t a, std::int16_t b) {
  TCast_02::Slots s;
  s.s[0] = reinterpret_cast<LXSLOT>(kCastMove);
  s.s[1] = s.s[3] = a;
  s.s[2] = s.s[4] = b;
  return s;
}

std::int64_t distance(std::int64_t a, std::int64_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::int32_t ZENCALL TCast_02::EditMessage(const LXMESSAGE* message) {
  if (!message) return 0;
  const LXMESSAGE& m = *message;
  switch (m.Message) {
    case LXMSG_LBUTTONDOWN:
      if (!inside(m)) {
        Pressed = 0;
        return 0;
      }
      Pressed = 1;
      Moving = 0;
      PressX = static_cast<std::int32_t>(m.X - Left);
      PressY = static_cast<std::int32_t>(m.Y - Top);
      info(LXINFO_BUTTON_DOWN, owner_slots());
      return 1;
    case LXMSG_MOUSEMOVE: {
      // Only the left button alone drags: Shift or Ctrl held adds bits.
      if (!Pressed || m.Param1 != 1) return 0;
      const Slots grid = info(LXINFO_GRID, Slots{});
      const std::int64_t gx = grid_step(grid.s[0]);
      const std::int64_t gy = grid_step(grid.s[1]);
      const std::int64_t x = static_cast<std::int64_t>(m.X) - PressX;
      const std::int64_t y = static_cast<std::int64_t>(m.Y) - PressY;
      if (!Moving) {
        if (distance(x, Left) < gx && distance(y, Top) < gy) return 1;
        Moving = 1;
        info(LXINFO_MOVE_BEGIN, move_slots(NumberA, NumberB));
      }
      // The remainder keeps the sign of the dividend, as C++'s % does.
      Left = clamp16(x - x % gx);
      Top = clamp16(y - y % gy);
      update_bounds();
      info(LXINFO_MOVED, owner_slots());
      return 1;
    }
    case LXMSG_LBUTTONUP:
      if (!Pressed) return 0;
      if (Moving) {
        info(LXINFO_MOVE_END, move_slots(NumberA, NumberB));
      }
      Moving = 0;
      info(LXINFO_BUTTON_UP, owner_slots());
      return 1;
    case LXMSG_LBUTTONDBLCLK:
      if (inside(m)) {
        Moving = 0;
        info(LXINFO_DOUBLE_CLICK, Slots{});
      }
      return 0;
    case LXMSG_RBUTTONDOWN:
      if (!inside(m)) return 0;
      info(LXINFO_RIGHT_BUTTON, owner_slots());
      info(LXINFO_BUTTON_DOWN, owner_slots());
      return 1;
    case LXMSG_START:
      Playing = 1;
      return 1;
    case LXMSG_STOP:
      Playing = 0;
      return 1;
    default:
      return 0;
  }
}

}  // namespace lxclient
