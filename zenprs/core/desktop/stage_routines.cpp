// The stage window: its handle, geometry, show state, size and band, and
// the display's colours and video memory use.
#include "builtins/builtins.h"
#include "desktop/desktop_args.h"
#include "desktop/desktop_routines.h"
#include "interp/run_time_error.h"
#include "library.h"

namespace zenprs::desktop {
namespace {

using builtins::set_integer;
using platform::ScreenRect;
using platform::WindowHandle;

constexpr std::int32_t kInfoDisplay = 10082;

// ---- geometry ----

// The stage frame's screen rectangle and client origin.
struct StageGeometry {
  ScreenRect rect;
  std::int32_t client_x = 0, client_y = 0;
  // Thickness of the left frame edge: with the window at 100 and its client area at 108 it is 8.
  std::int32_t border() const { return client_x - rect.left; }
  // Height of everything above the client area, so it includes the top edge as well as the title
  // bar: 131 - 100 = 31.
  std::int32_t caption() const { return client_y - rect.top; }
};

// Both readings are of the same window and in screen coordinates; border() and caption() subtract
// one from the other and mean nothing otherwise.
StageGeometry geometry_of(WindowHandle w) {
  StageGeometry g;
  platform::window_rect(w, g.rect);
  platform::client_origin(w, g.client_x, g.client_y);
  return g;
}

enum class Measure { WindowX, WindowY, WindowW, WindowH, ClientX, ClientY, ClientW, ClientH };

std::int32_t measure(const StageGeometry& g, Measure m) {
  const std::int32_t width = g.rect.right - g.rect.left, height = g.rect.bottom - g.rect.top;
  switch (m) {
    case Measure::WindowX: return g.rect.left;
    case Measure::WindowY: return g.rect.top;
    case Measure::WindowW: return width;
    case Measure::WindowH: return height;
    case Measure::ClientX: return g.client_x;
    case Measure::ClientY: return g.client_y;
    // The right edge is taken to be as thick as the left: a window 816 wide with a border of 8 has
    // a client width of 800.
    case Measure::ClientW: return width - 2 * g.border();
    // The bottom edge is likewise taken to equal the left one: 639 - (8 + 31) = 600.
    case Measure::ClientH: return height - (g.border() + g.caption());
  }
  return 0;
}

// Each row instantiates this with its own Measure. The window comes from stage_frame, which uses
// the parent whenever there is one, while the placement routines use stage_window, which asks the
// host first; the two can be different windows.
template <Measure M>
void stage_measure(TInterpret& in, Args, std::size_t, TValue& r) {
  require_desktop();
  set_integer(r, measure(geometry_of(stage_frame(in)), M));
}

void getstagehwnd(TInterpret& in, Args, std::size_t, TValue& r) {
  set_integer(r, integer_of(stage_window(in)));
}

// ---- placement ----

void movestagewindow(TInterpret& in, Args a, std::size_t n, TValue&) {
  require_desktop();
  const std::int32_t x = int_arg(a, n, 0), y = int_arg(a, n, 1);
  // A rectangle needs edges, not sizes, so width and height are added to the position: 10, 20,
  // 300, 200 gives right 310 and bottom 220.
  platform::move_window(stage_window(in), ScreenRect{x, y, x + int_arg(a, n, 2), y + int_arg(a, n, 3)});
}

// Sets the size of the client area and leaves the top left corner in place. It is the inverse of
// ClientW and ClientH in measure(): 800 by 600 with a border of 8 and a caption of 31 becomes a
// window of 816 by 639.
void movestage(TInterpret& in, Args a, std::size_t n, TValue&) {
  require_desktop();
  const WindowHandle w = stage_window(in);
  const StageGeometry g = geometry_of(w);
  const std::int32_t width = int_arg(a, n, 0) + 2 * g.border();
  const std::int32_t height = int_arg(a, n, 1) + g.border() + g.caption();
  platform::move_window(w, ScreenRect{g.rect.left, g.rect.top, g.rect.left + width, g.rect.top + height});
}

void showstagewindow(TInterpret& in, Args a, std::size_t n, TValue&) {
  require_desktop();
  const std::int32_t command = show_command_of_state(int_arg(a, n, 0));
  // The test is for below zero because kHide is 0 and a valid command. An ignored state returns
  // before the host is asked for its window.
  if (command < 0) return;
  const WindowHandle w = stage_window(in);
  // State 0 asks for command 1. A visible window already in show state 1 is left alone, but a
  // hidden one whose placement says 1 still has to be shown.
  const bool hidden = !platform::window_visible(w);
  // A hidden window keeps its placement's show state; only hiding it again
  // is "already so".
  if (command == kHide ? hidden : (!hidden && platform::window_show_state(w) == command)) return;
  platform::show_window(w, command);
}

// stayontop and stayontopnofocus differ only in Activate; clearstayontop takes the window out of
// the band with Activate set.
template <bool Topmost, bool Activate>
void band(TInterpret& in, Args, std::size_t, TValue&) {
  require_desktop();
  platform::set_topmost(stage_window(in), Topmost, Activate);
}

void focusstage(TInterpret& in, Args, std::size_t, TValue&) {
  require_desktop();
  // Focus goes to the stage itself, even where the other operations act on its parent.
  platform::set_keyboard_focus(stage_of_host(in));
}

// ---- the display ----

void getcolors(TInterpret& in, Args, std::size_t, TValue& r) {
  builtins::KernelHooks& kernel = in.library().builtins.kernel;
  // What decides here is whether the hook is installed, not require_desktop. It is tested before
  // the host is asked, so no request goes out when the answer could not be used.
  if (!kernel.display_colors) interp::raise_other_error("Not available on this platform");
  InfoRecord rec{};
  // The host's answer to the display request is the argument of the hook, and the hook's return
  // value is the script's result.
  set_integer(r, kernel.display_colors(ask(in, kInfoDisplay, rec)));
}

void usevideoram(TInterpret& in, Args a, std::size_t n, TValue&) {
  builtins::KernelHooks& kernel = in.library().builtins.kernel;
  // The flag is read before the hook is tested, so a missing argument raises 1011 in either case.
  // Without the hook the call does nothing.
  const std::int32_t flag = int_arg(a, n, 0);
  if (kernel.force_video_surfaces) kernel.force_video_surfaces(flag);
}

using namespace rows;

// The names getstagewindow* map to the outer rectangle and getstagex, getstagey, getstagew and
// getstageh to the client area.
constexpr Routine kRows[] = {
    own(165, "getstagewindowx", "() : Integer", "", I, "GetStageWindowX-function")
        .runs(&stage_measure<Measure::WindowX>),
    own(166, "getstagewindowy", "() : Integer", "", I, "GetStageWindowY-function")
        .runs(&stage_measure<Measure::WindowY>),
    own(167, "getstagewindoww", "() : Integer", "", I, "GetStageWindowW-function")
        .runs(&stage_measure<Measure::WindowW>),
    own(168, "getstagewindowh", "() : Integer", "", I, "GetStageWindowH-function")
        .runs(&stage_measure<Measure::WindowH>),
    own(178, "getstagehwnd", "() : Integer", "", I, "GetStagehWnd-statement").runs(&getstagehwnd),
    common(222, "getstagex", "() : Integer", "", I).runs(&stage_measure<Measure::ClientX>),
    common(223, "getstagey", "() : Integer", "", I).runs(&stage_measure<Measure::ClientY>),
    common(224, "getstagew", "() : Integer", "", I).runs(&stage_measure<Measure::ClientW>),
    common(225, "getstageh", "() : Integer", "", I).runs(&stage_measure<Measure::ClientH>),
    common(226, "getcolors", "() : Integer", "", I).runs(&getcolors),
    common(1009, "movestagewindow", "(x : Integer; y : Integer; Width : Integer; Height : Integer)", "i,i,i,i")
        .runs(&movestagewindow),
    common(1012, "showstagewindow", "(State : Integer)", "i").runs(&showstagewindow),
    common(1013, "movestage", "(Width : Integer; Height : Integer)", "i,i").runs(&movestage),
    common(1028, "stayontop", "()", "").runs(&band<true, true>),
    common(1031, "stayontopnofocus", "()", "").runs(&band<true, false>),
    common(1032, "usevideoram", "(True/False : Integer)", "i").runs(&usevideoram),
    common(1034, "clearstayontop", "()", "").runs(&band<false, true>),
    common(1035, "focusstage", "()", "").runs(&focusstage),
};

}  // namespace

std::int32_t show_command_of_state(std::int32_t state) {
  // The states are the script's own numbering, so they must not be passed on as show commands:
  // state 3 hides with command 0, while 2 and 4 both give command 3. showstagewindow also compares
  // the result with the window's current show state.
  switch (state) {
    case 0: return 1;          // normal
    case 1: return 2;          // shown minimised
    case 2: case 4: return 3;  // maximised
    case 3: return kHide;
    case 5: return 6;          // minimise
    case 6: return 5;          // as it is
    case 7: return 9;          // restore
    default: return -1;
  }
}

RoutineList stage_routines() { return list_of(kRows); }

}  // namespace zenprs::desktop
