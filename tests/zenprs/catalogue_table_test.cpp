// The whole routine catalogue, row by row: each routine's name and number
// in the name tables, a correct call compiling to its node kind, number and
// result type with its signature sent as the parameter hint, and the
// argument types each parameter accepts and refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "compiler/catalogue.h"

namespace zenprs::testing {
namespace {

using K = NodeKind;

// One row of the expected catalogue. Rows stand in the same order as the compiler's own lists,
// functions first and statements after them, because the data test at the end compares both sides
// index by index. A new routine therefore needs its row at the matching place, not merely
// somewhere in the table.
struct Expected {
  // Functions run from 100 to 238 and statements from 999 to 1039. A number alone does not
  // identify a row: createdir and mkdir are two names for 1038.
  std::int32_t number;
  // Lower case letters only. The same text serves as lookup key, as the call written into the
  // compiled source and as part of the test's name.
  const char* name;
  // Compared verbatim, down to punctuation and letter case. It is display text and no source for
  // the type checks: round shows "Value : Real" but takes Integer as well, and getdrivetype shows
  // "String/Char" but takes only String. That is why the accepted types have a field of their own.
  const char* signature;
  // Parsed by params_of, so spelling and spacing matter: "Integer/Real, Char/String" means two
  // parameters with two types each. "none" means no parameters, "any" accepts each type letter,
  // and a trailing " variable" marks a parameter passed by reference. The cast member and frame
  // marker phrases are not split at all; special picks them out first.
  const char* accepted;  // per parameter, type names joined by '/', parameters by ", "
  // Besides giving the type, this decides which name table the routine belongs in, which node
  // kinds are expected and which ending a common parser's message gets.
  char result;           // type letter of a function's result; 0 for a statement
  // Written without the closing "!", which message_ending adds. The wording is fixed per routine
  // and need not agree with the kind of call: msggethwnd is a function, yet its label ends in
  // "-statement".
  const char* label;     // own parsers: the label in their messages; null: common parser
};

// GoogleTest prints a parameter through this operator, so a failing row shows up by its routine
// name instead of as a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& o, const Expected& e) { return o << e.name; }

// clang-format off
const Expected kExpected[] = {
    {100, "pi", "() : Real", "none", 'r', nullptr},
    {101, "thisframe", "() : Integer", "none", 'i', nullptr},
    {102, "right", "(Source : String; Length : Integer) : String", "String, Integer", 's', nullptr},
    {103, "left", "(Source : String; Length : Integer) : String", "String, Integer", 's', nullptr},
    {104, "trim", "(Source : String) : String", "String", 's', nullptr},
    {105, "ltrim", "(Source : String) : String", "String", 's', nullptr},
    {106, "rtrim", "(Source : String) : String", "String", 's', nullptr},
    {107, "str", "(Number : Integer) : String", "Integer", 's', nullptr},
    {108, "mid", "(Source : String; Offset : Integer; Length : Integer) : String", "String, Integer, Integer", 's', nullptr},
    {109, "ucase", "(Source : String) : String", "String", 's', nullptr},
    {110, "lcase", "(Source : String) : String", "String", 's', nullptr},
    {111, "num", "(Source : String) : Integer", "String", 'i', nullptr},
    {112, "ord", "(Source : Char/String) : Integer", "Char/String", 'i', nullptr},
    {113, "chr", "(Source : Integer/Real) : String", "Integer/Real", 's', nullptr},
    {114, "round", "(Value : Real) : Integer", "Integer/Real", 'i', nullptr},
    {115, "trunc", "(Value : Real) : Integer", "Integer/Real", 'i', nullptr},
    {116, "createfile", "(Filename : String) : Integer", "String", 'i', "CreateFile-function"},
    {117, "writefile", "(FileHandle : Integer, Value : Integer/Real/String) : Integer", "Integer, Integer/Real/Char/String", 'i', "WriteFile-function"},
    {118, "closefile", "(FileHandle : Integer) : Integer", "Integer", 'i', "CloseFile-function"},
    {119, "fileexists", "(Filename : String) : Integer", "String", 'i', "FileExists-function"},
    {120, "openfile", "(Filename : String) : Integer", "String", 'i', "OpenFile-function"},
    {121, "readfile", "(FileHandle : Integer, var Value : Integer/Real/String) : Integer", "Integer, variable of any type", 'i', "ReadFile-function"},
    {122, "fillchar", "(Count : Integer/Real; Value : Char/String) : String", "Integer/Real, Char/String", 's', nullptr},
    {123, "eof", "(FileHandle : Integer) : Integer", "Integer", 'i', "EOF-function"},
    {124, "strlen", "(Source : String) : Integer", "String", 'i', nullptr},
    {125, "pos", "(Find : String; Source : String) : Integer", "String, String", 'i', nullptr},
    {126, "msggethwnd", "() : Integer", "none", 'i', "MSGGethWnd-statement"},
    {127, "msggetmessage", "() : Integer", "none", 'i', "MSGGetMessage-statement"},
    {128, "msggetwparam", "() : Integer", "none", 'i', "MSGGetwParam-statement"},
    {129, "msggetlparam", "() : Integer", "none", 'i', "MSGGetlParam-statement"},
    {130, "msggettime", "() : Integer", "none", 'i', "MSGGetTime-statement"},
    {131, "msggetpointx", "() : Integer", "none", 'i', "MSGGetPointX-statement"},
    {132, "msggetpointy", "() : Integer", "none", 'i', "MSGGetPointY-statement"},
    {133, "command", "() : String", "none", 's', nullptr},
    {134, "getscorehandle", "(ScoreName : String) : Integer", "String", 'i', "GetScoreHandle-function"},
    {135, "setscorehandle", "(ScoreHandle : Integer) : Integer", "Integer", 'i', "SetScoreHandle-function"},
    {136, "geterr", "() : Integer", "none", 'i', "GetErr-statement"},
    {137, "sin", "(Value : Real/Integer) : Real", "Integer/Real", 'r', nullptr},
    {138, "cos", "(Value : Real/Integer) : Real", "Integer/Real", 'r', nullptr},
    {139, "tan", "(Value : Real/Integer) : Real", "Integer/Real", 'r', nullptr},
    {140, "arctan", "(Value : Real/Integer) : Real", "Integer/Real", 'r', nullptr},
    {141, "frac", "(Value : Real) : Real", "Real", 'r', nullptr},
    {142, "abs", "(Value : Real/Integer) : Real", "Integer/Real", 'r', nullptr},
    {143, "ln", "(Value : Real/Integer) : Real", "Integer/Real", 'r', nullptr},
    {144, "log", "(Value : Real/Integer) : Real", "Integer/Real", 'r', nullptr},
    {145, "sqrt", "(Value : Real/Integer) : Real", "Integer/Real", 'r', nullptr},
    {146, "power", "(Base : Real/Integer; Exponent : Real/Integer) : Real", "Integer/Real, Integer/Real", 'r', nullptr},
    {147, "getcastframe", "(CastMember) : Integer", "cast member name", 'i', "GetCastFrame-statement"},
    {148, "getcastchannel", "(CastMember) : Integer", "cast member name", 'i', "GetCastChannel-statement"},
    {149, "asstring", "(expression) : String", "any", 's', "AsString-function"},
    {150, "getcastframevar", "(CastMemberName : String) : Integer", "String", 'i', "GetCastFrameVar-function"},
    {151, "getcastchannelvar", "(CastMemberName : String) : Integer", "String", 'i', "GetCastChannelVar-function"},
    {152, "getdir", "() : String", "none", 's', "GetDir-statement"},
    {153, "getmoviedir", "() : String", "none", 's', "GetMovieDir-statement"},
    {154, "getbasedir", "() : String", "none", 's', "GetBaseDir-statement"},
    {155, "getexedir", "() : String", "none", 's', "GetExeDir-statement"},
    {156, "asreal", "(expression) : Real", "any", 'r', "AsReal-function"},
    {157, "asinteger", "(expression) : Integer", "any", 'i', "AsInteger-function"},
    {158, "hasmousefocus", "(CastMemberName : String) : Integer", "String", 'i', "HasMouseFocus-function"},
    {159, "arcsin", "(Value : Real/Integer) : Real", "Integer/Real", 'r', nullptr},
    {160, "arccos", "(Value : Real/Integer) : Real", "Integer/Real", 'r', nullptr},
    {161, "readinifile", "(Filename : String; Section : String; Key : String) : String", "String, String, String", 's', "ReadINIFile-function"},
    {162, "winexec", "(Filename : String; CommandLine : String) : Integer", "String, String", 'i', "WinExec-function"},
    {163, "findwindow", "(ClassName : String; WindowName : String) : Integer", "String, String", 'i', "FindWindow-function"},
    {164, "shellexecute", "(Operation : String; File : String; Parameters : String; Directory : String; ShowCmd : Integer) : Integer", "String, String, String, String, Integer", 'i', "ShellExecute-function"},
    {165, "getstagewindowx", "() : Integer", "none", 'i', "GetStageWindowX-function"},
    {166, "getstagewindowy", "() : Integer", "none", 'i', "GetStageWindowY-function"},
    {167, "getstagewindoww", "() : Integer", "none", 'i', "GetStageWindowW-function"},
    {168, "getstagewindowh", "() : Integer", "none", 'i', "GetStageWindowH-function"},
    {169, "writeinifile", "(Filename : String; Section : String; Key : String; Value : String) : integer", "String, String, String, String", 'i', "WriteINIFile-function"},
    {170, "filesize", "(Filename : String) : Integer", "String", 'i', "FileSize-function"},
    {171, "random", "(Range : Integer) : Integer", "Integer", 'i', "Random-function"},
    {172, "getkeystate", "(Key : Integer) : Integer", "Integer", 'i', "GetKeyState-statement"},
    {173, "dialog", "(Message : String; DialogType : Integer; Buttons : Integer) : Integer", "String, Integer, Integer", 'i', "Dialog-function"},
    {174, "getshiftstate", "() : Integer", "none", 'i', "GetShiftState-function"},
    {175, "date", "() : Real", "none", 'r', "Date-function"},
    {176, "datetostr", "(Date : Real) : String", "Real", 's', "DateToStr-function"},
    {177, "daynumber", "(Date : Real) : Integer", "Real", 'i', "DayNumber-function"},
    {178, "getstagehwnd", "() : Integer", "none", 'i', "GetStagehWnd-statement"},
    {179, "thisyear", "() : Integer", "none", 'i', "ThisYear-function"},
    {180, "getparent", "(hWnd : Integer) : Integer", "Integer", 'i', "GetParent-function"},
    {181, "fileexistsinbase", "(Basefile : String; Filename : String) : Integer", "String, String", 'i', "FileExistsInBase-function"},
    {182, "getbasename", "() : String", "none", 's', "GetBaseName-statement"},
    {183, "lineinput", "(FileHandle : Integer, var Value : String) : Integer", "Integer, String variable", 'i', "LineInput-function"},
    {184, "createoleobject", "(ClassName : String) : OLEObject", "String", 'l', "CreateOLEObject-function"},
    {185, "getcommunicationobject", "() : OLEObject", "none", 'l', "GetCommunicationObject-statement"},
    {186, "getresourcestring", "(ResourceName : String) : String", "String", 's', "GetResourceString-function"},
    {187, "asobject", "(expression) : Object", "any", 'o', "AsObject-function"},
    {188, "assigned", "(Obj : Object/OLEObject) : Integer", "Object/OLEObject", 'i', nullptr},
    {189, "sendwinmessage", "(hWnd : Integer; Msg : Integer; wParam : Integer; lParam : Integer) : Integer", "Integer, Integer, Integer, Integer", 'i', "SendWinMessage-function"},
    {190, "sendmousemessage", "(hWnd : Integer; Msg : Integer; Xpos : Integer; Ypos : Integer; Keys : Integer) : Integer", "Integer, Integer, Integer, Integer, Integer", 'i', "SendMouseMessage-function"},
    {191, "postwinmessage", "(hWnd : Integer; Msg : Integer; wParam : Integer; lParam : Integer) : Integer", "Integer, Integer, Integer, Integer", 'i', "PostWinMessage-function"},
    {192, "postmousemessage", "(hWnd : Integer; Msg : Integer; Xpos : Integer; Ypos : Integer; Keys : Integer) : Integer", "Integer, Integer, Integer, Integer, Integer", 'i', "PostMouseMessage-function"},
    {193, "getmoviecast", "() : Object", "none", 'o', "GetMovieCast-function"},
    {194, "getplatform", "() : Integer", "none", 'i', "GetPlatForm-statement"},
    {195, "geterror", "() : String", "none", 's', "GetError-statement"},
    {196, "getactiveoleobject", "(ClassName : String) : OLEObject", "String", 'l', "GetActiveOLEObject-function"},
    {197, "asoleobject", "(expression) : OLEObject", "any", 'l', "AsOLEObject-function"},
    {198, "getclassname", "(Handle : Integer) : String", "Integer", 's', "GetClassName-function"},
    {199, "getforegroundwindow", "() : Integer", "none", 'i', "GetForegroundWindow-statement"},
    {200, "sendothermessage", "(hWnd : Integer; Msg : Integer; wParam : Integer; lParam : Integer) : Integer", "Integer, Integer, Integer, Integer", 'i', "SendOtherMessage-function"},
    {201, "stringtowide", "(Source : String) : WideString", "String", 'w', nullptr},
    {202, "oleempty", "() : OLEObject", "none", 'l', nullptr},
    {203, "ischild", "() : Integer", "none", 'i', nullptr},
    {204, "getcastmember", "(CastMemberName : String) : Object", "String", 'o', nullptr},
    {205, "exp", "(X : Real/Integer) : Real", "Integer/Real", 'r', nullptr},
    {206, "getdrives", "() : String", "none", 's', nullptr},
    {207, "getdrivetype", "(Drive : String/Char) : Integer", "String", 'i', nullptr},
    {208, "dayofweek", "(Date : Real) : Integer", "Real", 'i', nullptr},
    {209, "posx", "(Find : String; Source : String) : Integer", "String, String", 'i', nullptr},
    {210, "getfocuscast", "() : Object", "none", 'o', nullptr},
    {211, "isactivex", "() : Integer", "none", 'i', nullptr},
    {212, "getwindowlong", "(hWnd : Integer; nIndex : Integer) : Integer", "Integer, Integer", 'i', nullptr},
    {213, "hex", "(Number : Integer) : String", "Integer", 's', nullptr},
    {214, "widetostring", "(Source : WideString) : String", "WideString", 's', nullptr},
    {215, "overlap", "(CastMember1 : Object; CastMember2 : Object) : Integer", "Object, Object", 'i', nullptr},
    {216, "messagepending", "(MsgFilterMin : Integer; MsgFilterMax : Integer) : Integer", "Integer, Integer", 'i', nullptr},
    {217, "getinifile", "() : String", "none", 's', nullptr},
    {218, "getvolumeserialnumber", "(Drive : String/Char) : String", "String", 's', nullptr},
    {219, "getpointx", "() : Integer", "none", 'i', nullptr},
    {220, "getpointy", "() : Integer", "none", 'i', nullptr},
    {221, "runapp", "(File : String; Parameters : String; Caption : String; ShowCmd : Integer; Wait_ms : Integer) : Integer", "String, String, String, Integer, Integer", 'i', nullptr},
    {222, "getstagex", "() : Integer", "none", 'i', nullptr},
    {223, "getstagey", "() : Integer", "none", 'i', nullptr},
    {224, "getstagew", "() : Integer", "none", 'i', nullptr},
    {225, "getstageh", "() : Integer", "none", 'i', nullptr},
    {226, "getcolors", "() : Integer", "none", 'i', nullptr},
    {227, "replace", "(Find : String; Replace : String; Source : String) : String", "String, String, String", 's', nullptr},
    {228, "find", "(Find : String; Source : String; StartPos : Integer) : Integer", "String, String, Integer", 'i', nullptr},
    {229, "addfile", "(Base : String; File : String) : Integer", "String, String", 'i', nullptr},
    {230, "deletefile", "(Base : String; File : String) : Integer", "String, String", 'i', nullptr},
    {231, "getbaseindex", "(Base : String) : String", "String", 's', nullptr},
    {232, "extractfile", "(Base : String; File : String; Destination : String) : Integer", "String, String, String", 'i', nullptr},
    {233, "getfullmoviename", "() : String", "none", 's', nullptr},
    {234, "findfiles", "(Path : String) : String", "String", 's', nullptr},
    {235, "getsystempath", "(SystemPath : Integer) : String", "Integer", 's', nullptr},
    {236, "wincopyfile", "(sSrcFile : String; sDstFile : String; iFailIfExist: Integer;) : integer", "String, String, Integer", 'i', nullptr},
    {237, "time", "() : Real", "none", 'r', "Time-function"},
    {238, "timetostr", "(Time : Real) : String", "Real", 's', "TimeToStr-function"},
    {999, "stay", "()", "none", 0, "stay-statement"},
    {1000, "goto", "(Frame : Integer)", "frame marker string literal, or Integer/Real", 0, "goto-statement"},
    {1001, "break", "()", "none", 0, "Break-statement"},
    {1002, "refresh", "()", "none", 0, "refresh-statement"},
    {1003, "debugprint", "(DebugInfo : Integer/Real/Char/String)", "Integer/Real/Char/String/WideString", 0, nullptr},
    {1004, "loadscore", "(ScoreName : String; ReplaceScore : String; BAR : Integer)", "String, String, Integer", 0, "LoadScore-statement"},
    {1005, "sendmessage", "(iParam : Integer; sParam : String)", "Integer, String", 0, "SendMessage-statement"},
    {1006, "loadmovie", "(MovieName : String)", "String", 0, "LoadMovie-statement"},
    {1007, "chdir", "(Dir : String)", "String", 0, nullptr},
    {1008, "bringwindowtotop", "(hWnd : Integer)", "Integer", 0, nullptr},
    {1009, "movestagewindow", "(x : Integer; y : Integer; Width : Integer; Height : Integer)", "Integer, Integer, Integer, Integer", 0, nullptr},
    {1010, "terminate", "()", "none", 0, "Terminate-statement"},
    {1011, "cancelterminate", "()", "none", 0, "CancelTerminate-statement"},
    {1012, "showstagewindow", "(State : Integer)", "Integer", 0, nullptr},
    {1013, "movestage", "(Width : Integer; Height : Integer)", "Integer, Integer", 0, nullptr},
    {1014, "stoptab", "()", "none", 0, "StopTab-statement"},
    {1015, "copycastmember", "(SourceFrame, SourceChannel, DestFrame, DestChannel : Integer)", "Integer, Integer, Integer, Integer", 0, "CopyCastMember-statement"},
    {1016, "deletecastmember", "(Frame, Channel : Integer)", "Integer, Integer", 0, "DeleteCastMember-statement"},
    {1017, "movecastmember", "(SourceFrame, SourceChannel, DestFrame, DestChannel : Integer)", "Integer, Integer, Integer, Integer", 0, "MoveCastMember-statement"},
    {1018, "raise", "(ErrorMsg : String; ErrorNumber : Integer)", "String, Integer", 0, nullptr},
    {1019, "showhint", "(Message : String; Show : Integer; VisibleTime : Integer; Width : Integer; Height : Integer)", "String, Integer, Integer, Integer, Integer", 0, "ShowHint-statement"},
    {1020, "minimize", "()", "none", 0, "Minimize-statement"},
    {1021, "setactivewindow", "(hWnd : Integer)", "Integer", 0, nullptr},
    {1022, "restore", "()", "none", 0, "Restore-statement"},
    {1023, "bringtofront", "()", "none", 0, "BringToFront-statement"},
    {1024, "sendevent", "()", "none", 0, "SendEvent-statement"},
    {1025, "maximize", "()", "none", 0, "Maximize-statement"},
    {1026, "setforegroundwindow", "(hWnd : Integer)", "Integer", 0, nullptr},
    {1027, "stopsound", "()", "none", 0, nullptr},
    {1028, "stayontop", "()", "none", 0, nullptr},
    {1029, "setwindowlong", "(hWnd : Integer; nIndex : Integer; dwNewLong : Integer)", "Integer, Integer, Integer", 0, nullptr},
    {1030, "rereadinifile", "(INIFile : String)", "String", 0, nullptr},
    {1031, "stayontopnofocus", "()", "none", 0, nullptr},
    {1032, "usevideoram", "(True/False : Integer)", "Integer", 0, nullptr},
    {1033, "setcursorpos", "(x : Integer; y : Integer)", "Integer, Integer", 0, nullptr},
    {1034, "clearstayontop", "()", "none", 0, nullptr},
    {1035, "focusstage", "()", "none", 0, nullptr},
    {1036, "beginkeepalias", "()", "none", 0, nullptr},
    {1037, "endkeepalias", "()", "none", 0, nullptr},
    {1038, "createdir", "(NewDir : String)", "String", 0, nullptr},
    {1038, "mkdir", "(NewDir : String)", "String", 0, nullptr},
    {1039, "asltodir", "(directorypath : String; assetlistfile : String; emptydir : integer)", "String, String, Integer", 0, nullptr},
};
// clang-format on

constexpr const char* kLetters = "ircsolw";

// One parameter: the type letters it accepts ('*' any), and whether it
// must be a variable.
struct Param {
  // One letter per accepted type in the order of the table's text, so "Integer/Real" becomes "ir".
  // The order counts: arguments takes the first letter as the default sample for this parameter.
  std::string letters;
  bool variable = false;
  bool accepts(char t) const { return letters == "*" || letters.find(t) != std::string::npos; }
};

// Turns a type name from the accepted column into its letter. The match is exact, so a misspelt
// name or a stray space in a row lands at the bottom and fails the running test.
char letter_of(const std::string& type) {
  if (type == "Integer") return 'i';
  if (type == "Real") return 'r';
  if (type == "Char") return 'c';
  if (type == "String") return 's';
  if (type == "Object") return 'o';
  if (type == "OLEObject") return 'l';
  if (type == "WideString") return 'w';
  // A non-fatal failure, since the fatal kind can't be used in a function that returns a value.
  // The '?' returned afterwards is not one of kLetters, so it never counts as an accepted type in
  // the loops over them.
  ADD_FAILURE() << "unknown type " << type;
  return '?';
}

// Rows whose argument is not an ordinary typed expression: getcastframe, getcastchannel and goto.
// Calling rfind with position 0 can only match at the very start, which makes the second check a
// prefix test.
bool special(const Expected& e) {
  const std::string a = e.accepted;
  return a == "cast member name" || a.rfind("frame marker", 0) == 0;
}

// Breaks the accepted column into one Param per parameter, in call order. "Integer, String
// variable" gives {"i", false} and {"s", true}. A "none" row and a special row both give an empty
// list, so callers that must tell them apart have to ask special themselves.
std::vector<Param> params_of(const Expected& e) {
  std::vector<Param> out;
  std::string a = e.accepted;
  // Special rows must leave before the splitting starts: the goto text contains both ", " and "/",
  // and would otherwise be cut into pieces that are no type names.
  if (a == "none" || special(e)) return out;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = a.find(", ", start);
    // For the last parameter there is no further separator, and npos as the length takes the rest
    // of the string.
    std::string part = a.substr(start, end == std::string::npos ? std::string::npos : end - start);
    Param p;
    // Handled ahead of the suffix check because "variable of any type" does not end in "
    // variable"; it would reach letter_of whole and be reported as an unknown type.
    if (part == "any" || part == "variable of any type") {
      p.letters = "*";
      p.variable = part != "any";
    } else {
      const std::string var_suffix = " variable";
      // The size check comes first because the subtraction is unsigned: for "Real", 4 - 9 would
      // wrap to a huge position and compare would throw. For "String variable" it is 15 - 9 = 6,
      // the tail from 6 matches, and the erase below leaves "String" for letter_of.
      if (part.size() > var_suffix.size() && part.compare(part.size() - var_suffix.size(), var_suffix.size(), var_suffix) == 0) {
        p.variable = true;
        part.erase(part.size() - var_suffix.size());
      }
      std::size_t s = 0;
      for (;;) {
        // Walks the alternatives of a single parameter. "Char/String" has its slash at 4, so the
        // first pass adds 'c', s moves to 5, and the second pass finds no further slash, adds 's'
        // and stops.
        std::size_t slash = part.find('/', s);
        p.letters += letter_of(part.substr(s, slash == std::string::npos ? std::string::npos : slash - s));
        if (slash == std::string::npos) break;
        s = slash + 1;
      }
    }
    out.push_back(p);
    if (end == std::string::npos) return out;
    // Skips both characters of the ", " separator, so the next type name starts without a leading
    // space and can match in letter_of.
    start = end + 2;
  }
}

// A correct argument list; with at >= 0 the argument at that index is the
// sample of type t, and *end receives the offset just past it.
std::string arguments(const Expected& e, int at = -1, char t = 0, std::size_t* end = nullptr) {
  // The special rows need a cast member's name or a marker string here, which no sample of a type
  // could stand in for.
  if (std::string(e.accepted) == "cast member name") return "Cast1";
  if (special(e)) return "\"intro\"";
  std::vector<Param> ps = params_of(e);
  std::string s;
  for (std::size_t i = 0; i < ps.size(); ++i) {
    if (i) s += ", ";
    const bool chosen = static_cast<int>(i) == at;
    // A parameter open to any type gets an Integer sample, as "*" is not a type letter. The
    // samples are also used on the left of ":=" in the tests below, so they name variables and fit
    // parameters passed by reference too.
    s += sample_of(chosen ? t : ps[i].letters == "*" ? 'i' : ps[i].letters[0]);
    if (chosen && end) *end = s.size();
  }
  return s;
}

// The result type, told by the variables that accept it.
std::string accepting_targets(char result) {
  switch (result) {
    case 'i': return "ir";
    case 'r': return "r";
    case 's': return "cs";
    default: return std::string(1, result);
  }
}

// The tail of an argument error. Routines with their own parser use the fixed label, as in
// "CreateFile-function!"; the common parser builds it from the called name, as in "left-function!"
// or "chdir-procedure!".
std::string message_ending(const Expected& e, const std::string& called) {
  if (e.label) return std::string(e.label) + "!";
  return called + (e.result ? "-function!" : "-procedure!");
}

// CatalogueTest brings the GoogleTest base class, so only the parameter interface is added here;
// TestWithParam would bring in a second Test base. The leading "::" is needed because this code
// sits inside zenprs::testing, where a plain "testing" would name that namespace and not
// GoogleTest's.
class Catalogue : public CatalogueTest, public ::testing::WithParamInterface<Expected> {};

TEST_P(Catalogue, NameTablesHoldTheNameWithItsNumberInAnyCase) {
  const Expected& e = GetParam();
  const TAVL& own = e.result ? st.functions : st.statements;
  const TAVL& other = e.result ? st.statements : st.functions;
  EXPECT_EQ(own.find(e.name), e.number);
  std::string upper = e.name;
  // The cast to unsigned char keeps toupper defined, as it must not be given a negative value
  // other than EOF.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(own.find(upper), e.number);
  // A lookup that finds nothing gives 0, which no routine uses as its number. A name must
  // therefore be in exactly one of the two tables, the one matching its kind.
  EXPECT_EQ(other.find(e.name), 0);
}

// Statements are compiled once, as a bare call. Functions are compiled once per type of target
// variable, which reveals the result type from outside, and then once more as a bare call.
TEST_P(Catalogue, CorrectCallCompilesToItsNodeNumberAndType) {
  const Expected& e = GetParam();
  // The parentheses are written even when there are no arguments, as in "pi()", so there is always
  // an opening one for the parameter hint to point at.
  const std::string call = std::string(e.name) + "(" + arguments(e) + ")";
  if (!e.result) {
    CompileOutcome r = compile_body(call);
    ASSERT_TRUE(r.ok) << call << " -> " << r.message;
    const TokenTypeEdit* n = node_at(body_offset());
    // Fatal on purpose, as the node is dereferenced right after; the same holds for the hint count
    // ahead of hints[0].
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Kind, K::ProcCall);
    EXPECT_EQ(n->Code, e.number);
    EXPECT_TRUE(n->Text.empty());
    ASSERT_EQ(host.hints.size(), 1u);
    EXPECT_EQ(host.hints[0].text, e.signature);
    // The hint is tied to the opening parenthesis: for "stay()" that is four characters past the
    // start of the body.
    EXPECT_EQ(host.hints[0].paren_index, body_offset() + static_cast<std::int32_t>(std::string(e.name).size()));
    return;
  }
  std::string accepted_by;
  // Tries a variable of each type as the target. For left, the Char and String variables should
  // compile and the other five be refused, which leaves "cs" in accepted_by.
  for (const char* t = kLetters; *t; ++t) {
    const std::string target = sample_of(*t) + " := ";
    CompileOutcome r = compile_body(target + call);
    if (!r.ok) {
      // The bare message belongs to the assignment. A refused argument would read "Type mismatch
      // in ..." instead, so this comparison also shows that the call itself was in order and only
      // the target did not fit.
      EXPECT_EQ(r.message, "Type mismatch") << target << call;
      continue;
    }
    accepted_by += *t;
    // The call no longer starts the body, so its node and its hint are looked up behind the
    // "variable := " text.
    const std::int32_t at = body_offset() + static_cast<std::int32_t>(target.size());
    const TokenTypeEdit* n = node_at(at);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Kind, K::FuncCall);
    EXPECT_EQ(n->Code, e.number);
    EXPECT_TRUE(n->Text.empty());
    // Checked after every successful compile in the loop, so hints must not carry over from one
    // compile to the next.
    ASSERT_EQ(host.hints.size(), 1u);
    EXPECT_EQ(host.hints[0].text, e.signature);
    EXPECT_EQ(host.hints[0].paren_index, at + static_cast<std::int32_t>(std::string(e.name).size()));
  }
  EXPECT_EQ(accepted_by, accepting_targets(e.result)) << call;

  // Called as a statement, its result is dropped.
  CompileOutcome r = compile_body(call);
  ASSERT_TRUE(r.ok) << call << " -> " << r.message;
  const TokenTypeEdit* n = node_at(body_offset());
  ASSERT_NE(n, nullptr);
  // The same routine number now sits on a ProcCall node, where the assignments above gave
  // FuncCall. Whatever handles ProcCall nodes must therefore expect function numbers as well as
  // statement numbers.
  EXPECT_EQ(n->Kind, K::ProcCall);
  EXPECT_EQ(n->Code, e.number);
}

// Tries each of the seven types in each parameter while the others stay correct. A refusal is
// expected wherever the table does not list the type, even for close relatives: frac takes Real
// but not Integer, and left takes String but not Char. Rows without parameters pass with nothing
// to try.
TEST_P(Catalogue, EachParameterAcceptsExactlyItsTypes) {
  const Expected& e = GetParam();
  if (special(e)) return;  // bound through the host; see the binding tests
  std::vector<Param> ps = params_of(e);
  // The target has the function's own result type, which always fits, so a mismatch can't come
  // from the assignment. Statements have no result and stand alone.
  const std::string target = e.result ? sample_of(e.result) + " := " : "";
  for (std::size_t p = 0; p < ps.size(); ++p) {
    for (const char* t = kLetters; *t; ++t) {
      std::size_t end = 0;
      const std::string args = arguments(e, static_cast<int>(p), *t, &end);
      const std::string body = target + e.name + "(" + args + ")";
      CompileOutcome r = compile_body(body);
      if (ps[p].accepts(*t)) {
        EXPECT_TRUE(r.ok) << body << " -> " << r.message;
        continue;
      }
      EXPECT_FALSE(r.ok) << body;
      EXPECT_EQ(r.message, "Type mismatch in " + message_ending(e, e.name)) << body;
      EXPECT_EQ(r.number, 1035) << body;
      // Found at the token after the argument.
      const std::size_t after = target.size() + std::string(e.name).size() + 1 + end;
      EXPECT_EQ(r.position, body_offset() + static_cast<std::int32_t>(after)) << body;
    }
  }
}

// GoogleTest wants names that are unique and made of letters, digits and underscores. The number
// alone would not do, since createdir and mkdir share 1038; with the name in front they become
// createdir_1038 and mkdir_1038.
std::string row_name(const ::testing::TestParamInfo<Expected>& info) {
  return std::string(info.param.name) + "_" + std::to_string(info.param.number);
}

// Runs each TEST_P above once per row, under names such as
// Rows/Catalogue.EachParameterAcceptsExactlyItsTypes/left_103.
INSTANTIATE_TEST_SUITE_P(Rows, Catalogue, ::testing::ValuesIn(kExpected), row_name);

// Compares the compiler's two routine lists with the table directly, without compiling a script.
// It catches a routine added, dropped or moved on one side only, which the row tests can't see
// because they start from the table.
TEST(CatalogueData, EveryRowMatchesTheExpectedCatalogue) {
  std::size_t nf = 0, ns = 0;
  const Routine* f = function_routines(&nf);
  const Routine* s = statement_routines(&ns);
  ASSERT_EQ(nf, 139u);
  ASSERT_EQ(ns, 42u);
  // The counts are fatal because the loop indexes all three arrays by them. 139 functions and 42
  // statements make 181 rows; the statements are one more than their numbers, as 1038 appears
  // twice.
  ASSERT_EQ(nf + ns, sizeof(kExpected) / sizeof(kExpected[0]));
  for (std::size_t i = 0; i < nf + ns; ++i) {
    // The table is one array and the catalogue two, so index 139 is the first statement, s[0], and
    // must line up with the "stay" row.
    const Routine& r = i < nf ? f[i] : s[i - nf];
    const Expected& e = kExpected[i];
    EXPECT_EQ(r.number, e.number) << e.name;
    EXPECT_STREQ(r.name, e.name);
    EXPECT_STREQ(r.signature, e.signature) << e.name;
    EXPECT_EQ(r.is_statement(), e.result == 0) << e.name;
    std::vector<ArgRule> rules;
    // Each row's argument description must at least decode. The rules themselves are not compared
    // here; the per-parameter test checks their effect through compiled calls.
    EXPECT_TRUE(decode_args(r.args, rules)) << e.name;
    const Routine* by_number = routine_by_number(r.number);
    ASSERT_NE(by_number, nullptr) << e.name;
    // The name is left out of this comparison, because a lookup of 1038 can give only one of
    // createdir and mkdir. Their argument descriptions must be equal, so either entry describes
    // the call correctly.
    EXPECT_EQ(by_number->number, r.number) << e.name;
    EXPECT_STREQ(by_number->args, r.args) << e.name;
    if (r.parser == CallParser::Own) {
      EXPECT_STREQ(r.label, e.label) << e.name;
    }
    // Ties the parser kind to the label in both directions: a row without a label must use the
    // common parser, and a row with one must not.
    EXPECT_EQ(r.parser == CallParser::Common, e.label == nullptr) << e.name;
  }
  // The numbers just outside both ranges, 100 to 238 and 999 to 1039, must give null and not a
  // neighbouring entry.
  EXPECT_EQ(routine_by_number(99), nullptr);
  EXPECT_EQ(routine_by_number(239), nullptr);
  EXPECT_EQ(routine_by_number(998), nullptr);
  EXPECT_EQ(routine_by_number(1040), nullptr);
}

}  // namespace
}  // namespace zenprs::testing
