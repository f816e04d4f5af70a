// The routines the engine serves itself: the ones that change the run
// (break, raise, keep-alias, setscorehandle), and the ones that are nothing
// but a call to the host (frames, scores, cast members, the movie window's
// requests).
#include <cmath>
#include <string>

#include "engine/engine_state.h"
#include "engine/info_text.h"
#include "engine/interpreter.h"
#include "engine/routines.h"
#include "interp/host_values.h"
#include "interp/interp_state.h"
#include "library.h"

namespace zenprs::engine {

using interp::raise_run_error;
using interp::truncate_to_int32;

namespace {

using Args = const TValue*;

// Entries stay null until the host's resolver has filled the table, so each routine below tests
// its entry before calling through it.
HostFunctions& host(TInterpret& in) { return in.library().engine.host; }

// Numbers travel as a double whatever the kind says, so a 32-bit answer from the host fits without
// loss.
void set_integer(TValue& r, double n) {
  r.kind = ValueKind::Integer;
  r.number = n;
}

void set_object(TValue& r, double n) {
  r.kind = ValueKind::Object;
  r.number = n;
}

// A null pointer from the host becomes the empty string.
void set_string(TValue& r, const char* text) {
  r.kind = ValueKind::String;
  r.text.assign(text ? text : "");
}

// The argument i, or an empty value when the call has fewer.
const TValue& arg(Args a, std::size_t count, std::size_t i) {
  // One shared default record stands in for missing arguments. Being static, it can be returned by
  // reference, and being const, no routine can alter it for the next call.
  static const TValue none;
  return i < count ? a[i] : none;
}

// Reads the number field whatever kind the argument has; a text is not parsed here. A missing
// argument gives the number of the default record.
std::int32_t int_arg(Args a, std::size_t count, std::size_t i) {
  return truncate_to_int32(arg(a, count, i).number);
}

// Host functions answer 1 for success and otherwise write their code through the err pointer. Each
// call must therefore be given &in.host_error, because raise_host_error() throws exactly what is
// stored there.
void check(TInterpret& in, std::int32_t answer) {
  if (answer != 1) in.raise_host_error();
}

// --- the run itself -------------------------------------------------------

void do_break(TInterpret& in, Args, std::size_t, TValue&) { in.stepping = true; }

// The message is argument 0 and the number argument 1. Thrown as E_UserError, it climbs to the
// nearest script try statement or to run(): raise('x', 5) outside a try ends the run with code 5
// and message "x".
void do_raise(TInterpret&, Args a, std::size_t n, TValue&) {
  throw E_UserError(int_arg(a, n, 1), std::string(arg(a, n, 0).text.view()));
}

// A plain flag, not a counter: one endkeepalias cancels however many beginkeepalias calls came
// before it.
void begin_keep_alias(TInterpret& in, Args, std::size_t, TValue&) { in.keep_alias = true; }
void end_keep_alias(TInterpret& in, Args, std::size_t, TValue&) { in.keep_alias = false; }

// --- host functions ---------------------------------------------------------

void go_to(TInterpret& in, Args a, std::size_t n, TValue&) {
  if (!host(in).go_to) TInterpret::raise_not_assigned();
  check(in, host(in).go_to(in.movie, in.score, int_arg(a, n, 0), 0, &in.host_error));
}

// Shares the go_to entry of the host table: frame 0 with the stay argument 1, where go_to passes
// the wanted frame and 0.
void stay(TInterpret& in, Args, std::size_t, TValue&) {
  if (!host(in).go_to) TInterpret::raise_not_assigned();
  check(in, host(in).go_to(in.movie, in.score, 0, 1, &in.host_error));
}

void refresh(TInterpret& in, Args, std::size_t, TValue&) {
  if (!host(in).refresh) TInterpret::raise_not_assigned();
  check(in, host(in).refresh(in.movie, in.score, &in.host_error));
}

// The result is written after check(), so a failing host call leaves r as it was.
void this_frame(TInterpret& in, Args, std::size_t, TValue& r) {
  if (!host(in).thisframe) TInterpret::raise_not_assigned();
  std::int32_t frame = 0;
  check(in, host(in).thisframe(in.movie, in.score, &frame, &in.host_error));
  set_integer(r, frame);
}

void command(TInterpret& in, Args, std::size_t, TValue& r) {
  if (!host(in).command) TInterpret::raise_not_assigned();
  // Starts as null, so a host that reports success without setting a text yields the empty string
  // through set_string().
  const char* text = nullptr;
  check(in, host(in).command(in.movie, &text, &in.host_error));
  set_string(r, text);
}

void load_score(TInterpret& in, Args a, std::size_t n, TValue&) {
  if (!host(in).loadscore) TInterpret::raise_not_assigned();
  // Both texts are passed as pointers into the argument records, which call_routine() holds until
  // this routine has returned.
  check(in, host(in).loadscore(in.movie, arg(a, n, 0).text.c_str(), arg(a, n, 1).text.c_str(),
                               int_arg(a, n, 2), &in.host_error));
}

void load_movie(TInterpret& in, Args a, std::size_t n, TValue&) {
  if (!host(in).loadmovie) TInterpret::raise_not_assigned();
  check(in, host(in).loadmovie(in.movie, arg(a, n, 0).text.c_str(), &in.host_error));
}

void send_message(TInterpret& in, Args a, std::size_t n, TValue&) {
  // Unlike the other entries used here, a missing one is no error: the statement then does
  // nothing.
  if (!host(in).sendmessage) return;  // optional
  check(in, host(in).sendmessage(in.movie, int_arg(a, n, 0), arg(a, n, 1).text.c_str(),
                                 &in.host_error));
}

// The item is a template argument because a table row holds a plain function pointer with the
// common signature; each instantiation is a routine of its own that asks for one fixed item.
template <std::int32_t Item>
void msg_get_info(TInterpret& in, Args, std::size_t, TValue& r) {
  if (!host(in).msggetinfo) TInterpret::raise_not_assigned();
  std::int32_t value = 0;
  check(in, host(in).msggetinfo(in.movie, in.score, Item, &value, &in.host_error));
  set_integer(r, value);
}

// --- scores and cast members through the info callback ---------------------

void get_score_handle(TInterpret& in, Args a, std::size_t n, TValue& r) {
  // Slot 0 serves both ways: it carries the name to the host and comes back as the found flag,
  // with the handle in slot 1. Zero in slot 0 raises the illegal score error.
  InfoRecord rec{};
  set_record_text(rec, 0, arg(a, n, 0).text.c_str());
  rec.s[1] = 0;
  in.info(kInfoScoreByName, rec);
  if (rec.s[0] == 0) raise_run_error(interp::kErrIllegalScore);
  set_integer(r, rec.s[1]);
}

// Switches the score that later host calls and info requests are made for, and returns the one
// before. With score 7 current, setscorehandle(9) asks the host about 9, makes it current and
// gives 7. The check comes before the assignment, so a refused handle leaves the current score in
// place.
void set_score_handle(TInterpret& in, Args a, std::size_t n, TValue& r) {
  std::int32_t handle = int_arg(a, n, 0);
  // Handle 0 is accepted without asking the host. The branch below still demands the callback, so
  // both cases raise the same error when none is assigned; for other handles in.info() does that
  // itself.
  if (handle != 0) {
    InfoRecord rec{};
    rec.s[0] = handle;
    in.info(10089, rec);
    if (rec.s[1] == 0) raise_run_error(interp::kErrIllegalScore);
  } else if (!in.library().interp.info_callback) {
    TInterpret::raise_not_assigned();
  }
  std::int32_t previous = in.score;
  in.score = handle;
  set_integer(r, previous);
}

// Reading does not clear the code, so asking twice gives the same answer.
void get_err(TInterpret& in, Args, std::size_t, TValue& r) {
  set_integer(r, in.library().engine.last_error_code);
}

void get_error(TInterpret& in, Args, std::size_t, TValue& r) {
  EngineState& st = in.library().engine;
  // The flag, not the text, tells whether there is an error to report; until it is set the answer
  // is the empty string.
  set_string(r, st.has_error_message ? st.last_error_message.c_str() : "");
}

// The compiler put the member's number in place of its name.
void number_argument(TInterpret&, Args a, std::size_t n, TValue& r) {
  // Serves both getcastframe and getcastchannel: their parsers differ, the evaluated argument is
  // handled alike. A fraction is cut off, so 12.7 gives 12.
  set_integer(r, std::trunc(arg(a, n, 0).number));
}

// One request answers frame and channel together; Slot picks which is returned, 1 in the
// getcastframevar row and 2 in the getcastchannelvar row. The record starts zeroed, so a slot the
// host leaves alone reads as 0.
template <int Slot>
void cast_place_by_name(TInterpret& in, Args a, std::size_t n, TValue& r) {
  InfoRecord rec{};
  set_record_text(rec, 0, arg(a, n, 0).text.c_str());
  in.info(kInfoCastFrameChannel, rec);
  set_integer(r, rec.s[Slot]);
}

// The name goes out in slot 0 and the member comes back in slot 1, handed to the script with the
// Object kind rather than as an Integer.
void get_cast_member(TInterpret& in, Args a, std::size_t n, TValue& r) {
  InfoRecord rec{};
  set_record_text(rec, 0, arg(a, n, 0).text.c_str());
  in.info(kInfoCastMember, rec);
  set_object(r, rec.s[1]);
}

// For requests without input: the record goes out zeroed and the answer is read from slot 0.
// Object decides only the kind of the result, not how it is fetched.
template <std::int32_t Code, bool Object>
void info_value(TInterpret& in, Args, std::size_t, TValue& r) {
  InfoRecord rec{};
  in.info(Code, rec);
  if (Object)
    set_object(r, rec.s[0]);
  else
    set_integer(r, rec.s[0]);
}

void has_mouse_focus(TInterpret& in, Args a, std::size_t n, TValue& r) {
  InfoRecord rec{};
  set_record_text(rec, 0, arg(a, n, 0).text.c_str());
  in.info(10088, rec);
  set_integer(r, rec.s[1]);
}

// The two members are Object values, whose handles sit in the number field like integers, so
// int_arg() reads them unchanged. The answer comes back in slot 2, behind both inputs.
void overlap(TInterpret& in, Args a, std::size_t n, TValue& r) {
  InfoRecord rec{};
  rec.s[0] = int_arg(a, n, 0);
  rec.s[1] = int_arg(a, n, 1);
  in.info(10138, rec);
  set_integer(r, rec.s[2]);
}

// For requests whose answer is not looked at. The record is still sent, because the callback takes
// one with every code.
template <std::int32_t Code>
void info_command(TInterpret& in, Args, std::size_t, TValue&) {
  InfoRecord rec{};
  in.info(Code, rec);
}

// As info_command, but the request carries a 1 in slot 0.
template <std::int32_t Code>
void info_command_one(TInterpret& in, Args, std::size_t, TValue&) {
  InfoRecord rec{};
  rec.s[0] = 1;
  in.info(Code, rec);
}

// Slot numbers equal argument numbers: the text in slot 0, the four integers in 1 to 4. This
// relies on set_record_text() using a single slot even where pointers are wider, since a full
// pointer would run into slot 1.
void show_hint(TInterpret& in, Args a, std::size_t n, TValue&) {
  InfoRecord rec{};
  set_record_text(rec, 0, arg(a, n, 0).text.c_str());
  for (int i = 1; i <= 4; ++i) rec.s[i] = int_arg(a, n, static_cast<std::size_t>(i));
  in.info(10123, rec);
}

// Sends the first Count arguments in slots 0 upwards and expects 1 in slot 4 as success. Count
// must not exceed 4, or an argument would land in the answer slot. The delete row uses 2, so its
// slots 2 and 3 stay 0.
template <std::int32_t Code, int Count>
void cast_member_edit(TInterpret& in, Args a, std::size_t n, TValue&) {
  InfoRecord rec{};
  for (int i = 0; i < Count; ++i) rec.s[i] = int_arg(a, n, static_cast<std::size_t>(i));
  in.info(Code, rec);
  if (rec.s[4] != 1) raise_run_error(interp::kErrOtherError);
}

// --- automation values ------------------------------------------------------

void communication_object(TInterpret& in, Args, std::size_t, TValue& r) {
  InfoRecord rec{};
  interp::set_record_pointer(rec, 0, nullptr);
  in.info(10111, rec);
  auto* v = static_cast<const VARIANT*>(interp::record_pointer(rec, 0));
  r.kind = ValueKind::OleObject;
  if (v) {
    r.variant.assign(*v);
  } else {
    // Without an object from the host the script gets an integer 0 in the variant. The old content
    // is cleared before the type tag is overwritten, since the tag is what tells how to release
    // it.
    r.variant.clear();
    r.variant.get().vt = VT_I4;
    r.variant.get().lVal = 0;
  }
}

// Leaves the variant cleared, unlike the fallback of communication_object(), which holds an
// integer 0.
void ole_empty(TInterpret&, Args, std::size_t, TValue& r) {
  r.kind = ValueKind::OleObject;
  r.variant.clear();
}

// Takes over the whole argument record and then changes its kind. The ref that came with it is
// dropped, so the result is not tied to the variable the argument was read from.
void as_ole_object(TInterpret&, Args a, std::size_t n, TValue& r) {
  if (n > 0) r = a[0];
  r.ref = nullptr;
  r.kind = ValueKind::OleObject;
}

using namespace rows;

// Each row ties a number and a name to a signature, a short list of argument kinds and the
// function to run. Compiled code carries the number, which call_routine() looks up, so changing
// one here makes existing code lists call something else. The kinds must agree with the signature
// text and with the order in which the function reads its arguments: "s,s,i" goes with two strings
// and an integer. Rows with a result kind can stand in an expression.
constexpr Routine kRows[] = {
    own(999, "stay", "()", "", "stay-statement")
        .runs(&stay),
    special(1000, "goto", "(Frame : Integer)", kTypeNone, CallParser::GotoMarker, "goto-statement")
        .runs(&go_to),
    own(1001, "break", "()", "", "Break-statement")
        .runs(&do_break),
    own(1002, "refresh", "()", "", "refresh-statement")
        .runs(&refresh),
    own(1004, "loadscore", "(ScoreName : String; ReplaceScore : String; BAR : Integer)", "s,s,i",
        "LoadScore-statement")
        .runs(&load_score),
    own(1005, "sendmessage", "(iParam : Integer; sParam : String)", "i,s", "SendMessage-statement")
        .runs(&send_message),
    own(1006, "loadmovie", "(MovieName : String)", "s", "LoadMovie-statement")
        .runs(&load_movie),
    own(1010, "terminate", "()", "", "Terminate-statement")
        .runs(&info_command<10096>),
    own(1011, "cancelterminate", "()", "", "CancelTerminate-statement")
        .runs(&info_command<10140>),
    own(1014, "stoptab", "()", "", "StopTab-statement")
        .runs(&info_command_one<10108>),
    own(1015, "copycastmember", "(SourceFrame, SourceChannel, DestFrame, DestChannel : Integer)", "i,i,i,i",
        "CopyCastMember-statement")
        .runs(&cast_member_edit<10114, 4>),
    own(1016, "deletecastmember", "(Frame, Channel : Integer)", "i,i", "DeleteCastMember-statement")
        .runs(&cast_member_edit<10115, 2>),
    own(1017, "movecastmember", "(SourceFrame, SourceChannel, DestFrame, DestChannel : Integer)", "i,i,i,i",
        "MoveCastMember-statement")
        .runs(&cast_member_edit<10116, 4>),
    common(1018, "raise", "(ErrorMsg : String; ErrorNumber : Integer)", "s,i")
        .runs(&do_raise),
    own(1019, "showhint",
        "(Message : String; Show : Integer; VisibleTime : Integer; Width : Integer; Height : Integer)",
        "s,i,i,i,i", "ShowHint-statement")
        .runs(&show_hint),
    own(1020, "minimize", "()", "", "Minimize-statement")
        .runs(&info_command<10124>),
    own(1022, "restore", "()", "", "Restore-statement")
        .runs(&info_command<10125>),
    own(1023, "bringtofront", "()", "", "BringToFront-statement")
        .runs(&info_command<10126>),
    own(1024, "sendevent", "()", "", "SendEvent-statement")
        .runs(&info_command_one<10127>),
    own(1025, "maximize", "()", "", "Maximize-statement")
        .runs(&info_command<10130>),
    common(1036, "beginkeepalias", "()", "")
        .runs(&begin_keep_alias),
    common(1037, "endkeepalias", "()", "")
        .runs(&end_keep_alias),
    common(101, "thisframe", "() : Integer", "", I)
        .runs(&this_frame),
    own(126, "msggethwnd", "() : Integer", "", I, "MSGGethWnd-statement")
        .runs(&msg_get_info<1>),
    own(127, "msggetmessage", "() : Integer", "", I, "MSGGetMessage-statement")
        .runs(&msg_get_info<2>),
    own(128, "msggetwparam", "() : Integer", "", I, "MSGGetwParam-statement")
        .runs(&msg_get_info<3>),
    own(129, "msggetlparam", "() : Integer", "", I, "MSGGetlParam-statement")
        .runs(&msg_get_info<4>),
    own(130, "msggettime", "() : Integer", "", I, "MSGGetTime-statement")
        .runs(&msg_get_info<5>),
    own(131, "msggetpointx", "() : Integer", "", I, "MSGGetPointX-statement")
        .runs(&msg_get_info<6>),
    own(132, "msggetpointy", "() : Integer", "", I, "MSGGetPointY-statement")
        .runs(&msg_get_info<7>),
    common(133, "command", "() : String", "", S)
        .runs(&command),
    own(134, "getscorehandle", "(ScoreName : String) : Integer", "s", I, "GetScoreHandle-function")
        .with_empty_message("ScoreName expected in GetScoreHandle-function!")
        .runs(&get_score_handle),
    own(135, "setscorehandle", "(ScoreHandle : Integer) : Integer", "i", I, "SetScoreHandle-function")
        .with_empty_message("ScoreHandle expected in SetScoreHandle-function!")
        .runs(&set_score_handle),
    own(136, "geterr", "() : Integer", "", I, "GetErr-statement")
        .runs(&get_err),
    special(147, "getcastframe", "(CastMember) : Integer", I, CallParser::CastFrame, "GetCastFrame-statement")
        .runs(&number_argument),
    special(148, "getcastchannel", "(CastMember) : Integer", I, CallParser::CastChannel,
            "GetCastChannel-statement")
        .runs(&number_argument),
    own(150, "getcastframevar", "(CastMemberName : String) : Integer", "s", I, "GetCastFrameVar-function")
        .runs(&cast_place_by_name<1>),
    own(151, "getcastchannelvar", "(CastMemberName : String) : Integer", "s", I,
        "GetCastChannelVar-function")
        .runs(&cast_place_by_name<2>),
    own(158, "hasmousefocus", "(CastMemberName : String) : Integer", "s", I, "HasMouseFocus-function")
        .runs(&has_mouse_focus),
    own(185, "getcommunicationobject", "() : OLEObject", "", L, "GetCommunicationObject-statement")
        .runs(&communication_object),
    own(193, "getmoviecast", "() : Object", "", O, "GetMovieCast-function")
        .runs(&info_value<10119, true>),
    own(195, "geterror", "() : String", "", S, "GetError-statement")
        .runs(&get_error),
    own(197, "asoleobject", "(expression) : OLEObject", "*", L, "AsOLEObject-function")
        .runs(&as_ole_object),
    common(202, "oleempty", "() : OLEObject", "", L)
        .runs(&ole_empty),
    common(203, "ischild", "() : Integer", "", I)
        .runs(&info_value<10131, false>),
    common(204, "getcastmember", "(CastMemberName : String) : Object", "s", O)
        .runs(&get_cast_member),
    common(210, "getfocuscast", "() : Object", "", O)
        .runs(&info_value<10133, true>),
    common(211, "isactivex", "() : Integer", "", I)
        .runs(&info_value<10134, false>),
    common(215, "overlap", "(CastMember1 : Object; CastMember2 : Object) : Integer", "o,o", I)
        .runs(&overlap),
};

}  // namespace

// The one name visible outside; the functions above are reached through the pointers in the rows.
RoutineList engine_routines() { return list_of(kRows); }

}  // namespace zenprs::engine
