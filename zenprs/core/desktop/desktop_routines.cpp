// Other programs' windows, window messages, the keyboard, the pointer and
// starting programs. findwindow and getclassname also run against the
// posix window table, sendothermessage needs only the host and stopsound
// has nothing to stop there; the rest need a desktop.
#include <string>

#include "builtins/builtins.h"
#include "desktop/desktop_args.h"
#include "desktop/desktop_routines.h"
#include "platform/clock.h"


namespace zenprs::desktop {
namespace {

using builtins::set_integer;
using builtins::set_string;
using platform::WindowHandle;

constexpr std::int32_t kInfoStageOffsetX = 10059;
constexpr std::int32_t kInfoStageOffsetY = 10060;
constexpr std::int32_t kInfoMouseMessage = 10118;
constexpr std::int32_t kInfoOtherMessage = 10128;
constexpr std::int32_t kShowNormal = 1;
// Between two looks for runapp's window.
constexpr std::uint32_t kPollSleepMs = 5;

// An empty text means "any" and is passed as null.
const char* or_null(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

// A missing argument raises 1011 inside int_arg, so no platform call is reached with a made-up
// handle.
WindowHandle window_arg(Args a, std::size_t n, std::size_t i) { return window_of(int_arg(a, n, i)); }

// ---- windows ----

void findwindow(TInterpret&, Args a, std::size_t n, TValue& r) {
  // The texts live in locals because or_null hands out pointers into them, which must stay valid
  // until the search returns. With class "" and title "Notes" the search gets null and "Notes", so
  // it goes by title alone.
  const std::string cls = text_arg(a, n, 0), title = text_arg(a, n, 1);
  set_integer(r, integer_of(platform::find_top_level_window(or_null(cls), or_null(title))));
}

void getclassname(TInterpret&, Args a, std::size_t n, TValue& r) {
  set_string(r, platform::window_class_name(window_arg(a, n, 0)));
}

void getparent(TInterpret&, Args a, std::size_t n, TValue& r) {
  // The desktop check comes before the arguments are read, so without a desktop the run ends with
  // that refusal even when an argument is missing as well. The other routines here that call
  // require_desktop keep the same order.
  require_desktop();
  set_integer(r, integer_of(platform::parent_window(window_arg(a, n, 0))));
}

void getforegroundwindow(TInterpret&, Args, std::size_t, TValue& r) {
  require_desktop();
  set_integer(r, integer_of(platform::foreground_window()));
}

void getwindowlong(TInterpret&, Args a, std::size_t n, TValue& r) {
  require_desktop();
  set_integer(r, platform::window_long(window_arg(a, n, 0), int_arg(a, n, 1)));
}

// The result record is left unnamed and untouched, as the row declares this one without a result
// type.
void setwindowlong(TInterpret&, Args a, std::size_t n, TValue&) {
  require_desktop();
  platform::set_window_long(window_arg(a, n, 0), int_arg(a, n, 1), int_arg(a, n, 2));
}

// The platform function is a template argument, so this one body yields a separate plain function
// for each table row that names it, all with the signature runs() is given elsewhere. A further
// operation taking just a window needs only a new row.
template <void (*Call)(WindowHandle)>
void on_window(TInterpret&, Args a, std::size_t n, TValue&) {
  require_desktop();
  Call(window_arg(a, n, 0));
}

// ---- messages ----

void sendwinmessage(TInterpret&, Args a, std::size_t n, TValue& r) {
  require_desktop();
  // wParam is widened with its sign before it becomes unsigned, so a script's -1 arrives as all
  // one bits at pointer width. lParam is widened the same way by its implicit conversion.
  const std::intptr_t answer = platform::send_window_message(
      window_arg(a, n, 0), static_cast<std::uint32_t>(int_arg(a, n, 1)),
      static_cast<std::uintptr_t>(static_cast<std::intptr_t>(int_arg(a, n, 2))), int_arg(a, n, 3));
  // Scripts hold 32-bit Integers, so only the low half of a 64-bit answer survives: 0x100000005
  // comes back as 5.
  set_integer(r, static_cast<std::int32_t>(answer));
}

void postwinmessage(TInterpret&, Args a, std::size_t n, TValue& r) {
  require_desktop();
  const bool queued = platform::post_window_message(
      window_arg(a, n, 0), static_cast<std::uint32_t>(int_arg(a, n, 1)),
      static_cast<std::uintptr_t>(static_cast<std::intptr_t>(int_arg(a, n, 2))), int_arg(a, n, 3));
  // This tells only whether the message was queued. The window's own answer is not available here,
  // unlike in sendwinmessage, which returns it.
  set_integer(r, queued ? 1 : 0);
}

void sendothermessage(TInterpret& in, Args a, std::size_t n, TValue& r) {
  InfoRecord rec{};
  // The four arguments go to s0 to s3 in script order and unchanged. The handle stays a plain
  // integer here because the host, not the platform layer, receives it.
  for (std::size_t i = 0; i < 4; ++i) rec.s[i] = int_arg(a, n, i);
  set_integer(r, ask(in, kInfoOtherMessage, rec));
}

// The stage offsets the host adds to positions on the stage.
void add_stage_offsets(TInterpret& in, std::int32_t& x, std::int32_t& y) {
  // Each request gets its own zeroed record, because the host's answer comes back in s0 and would
  // otherwise be part of the next question.
  InfoRecord rx{}, ry{};
  // The sum is formed unsigned so that overflow wraps, where signed overflow would be undefined
  // behaviour.
  x = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(ask(in, kInfoStageOffsetX, rx)));
  y = static_cast<std::int32_t>(static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(ask(in, kInfoStageOffsetY, ry)));
}

std::int32_t plus(std::int32_t a, std::int32_t b) {
  // Adds with the same wrap-around as above: 2147483647 plus 1 gives -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

void sendmousemessage(TInterpret& in, Args a, std::size_t n, TValue& r) {
  require_desktop();
  const WindowHandle w = window_arg(a, n, 0);
  std::int32_t x = 0, y = 0;
  // The script gives positions relative to the window's client area, so the client origin and the
  // host's stage offsets are added before the request. With an origin of 100, an offset of 10 and
  // Xpos 5, the host is sent 115.
  platform::client_origin(w, x, y);
  add_stage_offsets(in, x, y);
  InfoRecord rec{};
  // The fields s0 to s4 carry window, message, x, y and keys, the order the script passes them in.
  // The host delivers the message, and its answer is the script's result.
  rec.s[0] = integer_of(w);
  rec.s[1] = int_arg(a, n, 1);
  rec.s[2] = plus(int_arg(a, n, 2), x);
  rec.s[3] = plus(int_arg(a, n, 3), y);
  rec.s[4] = int_arg(a, n, 4);
  set_integer(r, ask(in, kInfoMouseMessage, rec));
}

void postmousemessage(TInterpret& in, Args a, std::size_t n, TValue& r) {
  require_desktop();
  const WindowHandle w = window_arg(a, n, 0);
  platform::ScreenRect rect;
  platform::window_rect(w, rect);
  std::int32_t x = rect.left, y = rect.top;
  add_stage_offsets(in, x, y);
  // Both coordinates are cut to 16 bits because they share one 32-bit lParam. Without the mask a
  // negative x would set the upper half and destroy y; with it, -1 becomes 0xFFFF.
  const std::uint32_t low = static_cast<std::uint32_t>(plus(int_arg(a, n, 2), x)) & 0xFFFFu;
  const std::uint32_t high = static_cast<std::uint32_t>(plus(int_arg(a, n, 3), y)) & 0xFFFFu;
  // x fills the low word and y the high word: 10 and 20 give 20 * 65536 + 10 = 1310730. Going
  // through int32 means that a y with its top bit set yields a negative lparam, sign-extended on
  // 64-bit systems.
  const std::intptr_t lparam = static_cast<std::int32_t>(low | (high << 16));
  const bool queued = platform::post_window_message(
      w, static_cast<std::uint32_t>(int_arg(a, n, 1)),
      static_cast<std::uintptr_t>(static_cast<std::intptr_t>(int_arg(a, n, 4))), lparam);
  set_integer(r, queued ? 1 : 0);
}

void messagepending(TInterpret& in, Args a, std::size_t n, TValue& r) {
  require_desktop();
  // The window asked about is the one stage_window picks, so it can be the stage's parent and not
  // the stage itself.
  const bool waiting = platform::message_pending(stage_window(in), static_cast<std::uint32_t>(int_arg(a, n, 0)),
                                                 static_cast<std::uint32_t>(int_arg(a, n, 1)));
  set_integer(r, waiting ? 1 : 0);
}

// ---- keyboard and pointer ----

constexpr std::int32_t kShift = 0x10, kControl = 0x11, kAlt = 0x12;

// Only a negative state counts as held down; zero and positive states count as up.
bool pressed(std::int32_t key) { return platform::key_state(key) < 0; }

void getkeystate(TInterpret&, Args a, std::size_t n, TValue& r) {
  require_desktop();
  // The state is passed on raw, so a script tests for a held key by a negative result and does not
  // get a plain 0 or 1.
  set_integer(r, platform::key_state(int_arg(a, n, 0)));
}

void getshiftstate(TInterpret&, Args, std::size_t, TValue& r) {
  require_desktop();
  // The bits are 1 for Shift, 2 for Alt and 4 for Control, so Shift with Control gives 5. This
  // order differs from that of the key codes, where Control comes before Alt.
  set_integer(r, (pressed(kShift) ? 1 : 0) | (pressed(kAlt) ? 2 : 0) | (pressed(kControl) ? 4 : 0));
}

template <bool X>
void getpoint(TInterpret&, Args, std::size_t, TValue& r) {
  require_desktop();
  std::int32_t x = 0, y = 0;
  // Both coordinates are read although one is returned. A script that calls getpointx and then
  // getpointy makes two readings, so the pair can mix two moments if the pointer moves in between.
  platform::pointer_position(x, y);
  set_integer(r, X ? x : y);
}

void setcursorpos(TInterpret&, Args a, std::size_t n, TValue&) {
  require_desktop();
  // The coordinates are used as given; unlike in the mouse message routines, no window origin or
  // stage offset is added.
  platform::set_pointer_position(int_arg(a, n, 0), int_arg(a, n, 1));
}

// ---- programs and sound ----

void winexec(TInterpret&, Args a, std::size_t n, TValue& r) {
  require_desktop();
  // The file name is joined to the command line with one space and without quotes, and the show
  // command is fixed. runapp differs in both points: it quotes the file and takes the show command
  // from the script.
  set_integer(r, platform::start_program(text_arg(a, n, 0) + " " + text_arg(a, n, 1), kShowNormal));
}

void shellexecute(TInterpret& in, Args a, std::size_t n, TValue& r) {
  require_desktop();
  // Named locals again keep the texts alive for the pointers made by or_null, so each empty text
  // reaches the system as null.
  const std::string op = text_arg(a, n, 0), file = text_arg(a, n, 1), params = text_arg(a, n, 2),
                    dir = text_arg(a, n, 3);
  const std::int32_t show = int_arg(a, n, 4);
  // The owner passed is the stage window itself as the host names it, not the parent that
  // stage_window may choose.
  set_integer(r, platform::shell_execute(stage_of_host(in), or_null(op), or_null(file), or_null(params),
                                         or_null(dir), show));
}

void runapp(TInterpret&, Args a, std::size_t n, TValue& r) {
  require_desktop();
  // Caption and wait are read before the program starts, so a call with too few arguments fails
  // without having started anything.
  const std::string caption = text_arg(a, n, 2);
  const std::int32_t wait_ms = int_arg(a, n, 4);
  // The quotes keep a path with spaces together as one word: file "C:\My Tools\a.exe" with
  // parameters "-x" becomes "C:\My Tools\a.exe" -x.
  const std::int32_t started =
      platform::start_program("\"" + text_arg(a, n, 0) + "\" " + text_arg(a, n, 1), int_arg(a, n, 3));
  // The result is the start's answer and is set before the wait, so it is the same whether or not
  // the window ever appears.
  set_integer(r, started);
  // A negative wait is no wait (it would otherwise last for weeks).
  if (caption.empty() || wait_ms <= 0) return;
  const std::uint32_t start = platform::milliseconds();
  // The caption is looked for before the first sleep, so a window that already bears it ends the
  // wait at once. The unsigned difference stays right when the counter wraps: from 4294967290 to 4
  // is 10 ms. The script stands still for the whole wait.
  while (!platform::find_top_level_window(nullptr, caption.c_str()) &&
         platform::milliseconds() - start < static_cast<std::uint32_t>(wait_ms))
    platform::sleep_ms(kPollSleepMs);
}

void stopsound(TInterpret&, Args, std::size_t, TValue&) { platform::stop_system_sound(); }

using namespace rows;

// The functions read their arguments by position, so a row's parameter order and its function's
// indexes must change together. In runapp, for instance, ShowCmd is argument 3 and Wait_ms
// argument 4.
constexpr Routine kRows[] = {
    own(162, "winexec", "(Filename : String; CommandLine : String) : Integer", "s,s", I, "WinExec-function")
        .runs(&winexec),
    own(163, "findwindow", "(ClassName : String; WindowName : String) : Integer", "s,s", I,
        "FindWindow-function")
        .runs(&findwindow),
    own(164, "shellexecute",
        "(Operation : String; File : String; Parameters : String; Directory : String; ShowCmd : Integer) : "
        "Integer",
        "s,s,s,s,i", I, "ShellExecute-function")
        .runs(&shellexecute),
    own(172, "getkeystate", "(Key : Integer) : Integer", "i", I, "GetKeyState-statement")
        .with_paren_label("GetKeyState-function")
        .checking_close()
        .runs(&getkeystate),
    own(174, "getshiftstate", "() : Integer", "", I, "GetShiftState-function").runs(&getshiftstate),
    own(180, "getparent", "(hWnd : Integer) : Integer", "i", I, "GetParent-function").runs(&getparent),
    own(189, "sendwinmessage", "(hWnd : Integer; Msg : Integer; wParam : Integer; lParam : Integer) : Integer",
        "i,i,i,i", I, "SendWinMessage-function")
        .runs(&sendwinmessage),
    own(190, "sendmousemessage",
        "(hWnd : Integer; Msg : Integer; Xpos : Integer; Ypos : Integer; Keys : Integer) : Integer",
        "i,i,i,i,i", I, "SendMouseMessage-function")
        .runs(&sendmousemessage),
    own(191, "postwinmessage", "(hWnd : Integer; Msg : Integer; wParam : Integer; lParam : Integer) : Integer",
        "i,i,i,i", I, "PostWinMessage-function")
        .runs(&postwinmessage),
    own(192, "postmousemessage",
        "(hWnd : Integer; Msg : Integer; Xpos : Integer; Ypos : Integer; Keys : Integer) : Integer",
        "i,i,i,i,i", I, "PostMouseMessage-function")
        .runs(&postmousemessage),
    own(198, "getclassname", "(Handle : Integer) : String", "i", S, "GetClassName-function").runs(&getclassname),
    own(199, "getforegroundwindow", "() : Integer", "", I, "GetForegroundWindow-statement")
        .runs(&getforegroundwindow),
    own(200, "sendothermessage",
        "(hWnd : Integer; Msg : Integer; wParam : Integer; lParam : Integer) : Integer", "i,i,i,i", I,
        "SendOtherMessage-function")
        .runs(&sendothermessage),
    common(212, "getwindowlong", "(hWnd : Integer; nIndex : Integer) : Integer", "i,i", I).runs(&getwindowlong),
    common(216, "messagepending", "(MsgFilterMin : Integer; MsgFilterMax : Integer) : Integer", "i,i", I)
        .runs(&messagepending),
    common(219, "getpointx", "() : Integer", "", I).runs(&getpoint<true>),
    common(220, "getpointy", "() : Integer", "", I).runs(&getpoint<false>),
    common(221, "runapp",
           "(File : String; Parameters : String; Caption : String; ShowCmd : Integer; Wait_ms : Integer) : "
           "Integer",
           "s,s,s,i,i", I)
        .runs(&runapp),
    common(1008, "bringwindowtotop", "(hWnd : Integer)", "i").runs(&on_window<&platform::bring_window_to_top>),
    common(1021, "setactivewindow", "(hWnd : Integer)", "i").runs(&on_window<&platform::set_active_window>),
    common(1026, "setforegroundwindow", "(hWnd : Integer)", "i")
        .runs(&on_window<&platform::set_foreground_window>),
    common(1027, "stopsound", "()", "").runs(&stopsound),
    common(1029, "setwindowlong", "(hWnd : Integer; nIndex : Integer; dwNewLong : Integer)", "i,i,i")
        .runs(&setwindowlong),
    common(1033, "setcursorpos", "(x : Integer; y : Integer)", "i,i").runs(&setcursorpos),
};

}  // namespace

RoutineList desktop_routines() { return list_of(kRows); }

}  // namespace zenprs::desktop
