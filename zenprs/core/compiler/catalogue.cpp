#include "compiler/catalogue.h"

#include "compiler/variables.h"

namespace zenprs {

namespace {

constexpr std::uint8_t I = kTypeInteger;
constexpr std::uint8_t R = kTypeReal;
constexpr std::uint8_t S = kTypeString;
constexpr std::uint8_t O = kTypeObject;
constexpr std::uint8_t L = kTypeOleObject;
constexpr std::uint8_t W = kTypeWideString;

constexpr Routine common(std::int32_t n, const char* name, const char* sig, const char* args,
                         std::uint8_t result = kTypeNone) {
  return Routine{n, name, sig, args, result, CallParser::Common, nullptr, nullptr, nullptr, false};
}

constexpr Routine own(std::int32_t n, const char* name, const char* sig, const char* args,
                      std::uint8_t result, const char* label) {
  return Routine{n, name, sig, args, result, CallParser::Own, label, nullptr, nullptr, false};
}

constexpr Routine own(std::int32_t n, const char* name, const char* sig, const char* args,
                      const char* label) {
  return own(n, name, sig, args, kTypeNone, label);
}

constexpr Routine special(std::int32_t n, const char* name, const char* sig, std::uint8_t result,
                          CallParser parser, const char* label) {
  return Routine{n, name, sig, "", result, parser, label, nullptr, nullptr, false};
}

constexpr Routine kFunctions[] = {
    common(100, "pi", "() : Real", "", R),
    common(101, "thisframe", "() : Integer", "", I),
    common(102, "right", "(Source : String; Length : Integer) : String", "s,i", S),
    common(103, "left", "(Source : String; Length : Integer) : String", "s,i", S),
    common(104, "trim", "(Source : String) : String", "s", S),
    common(105, "ltrim", "(Source : String) : String", "s", S),
    common(106, "rtrim", "(Source : String) : String", "s", S),
    common(107, "str", "(Number : Integer) : String", "i", S),
    common(108, "mid", "(Source : String; Offset : Integer; Length : Integer) : String", "s,i,i", S),
    common(109, "ucase", "(Source : String) : String", "s", S),
    common(110, "lcase", "(Source : String) : String", "s", S),
    common(111, "num", "(Source : String) : Integer", "s", I),
    common(112, "ord", "(Source : Char/String) : Integer", "cs", I),
    common(113, "chr", "(Source : Integer/Real) : String", "ir", S),
    common(114, "round", "(Value : Real) : Integer", "ir", I),
    common(115, "trunc", "(Value : Real) : Integer", "ir", I),
    own(116, "createfile", "(Filename : String) : Integer", "s", I, "CreateFile-function"),
    own(117, "writefile", "(FileHandle : Integer, Value : Integer/Real/String) : Integer", "i,ircs", I,
        "WriteFile-function"),
    own(118, "closefile", "(FileHandle : Integer) : Integer", "i", I, "CloseFile-function"),
    own(119, "fileexists", "(Filename : String) : Integer", "s", I, "FileExists-function"),
    own(120, "openfile", "(Filename : String) : Integer", "s", I, "OpenFile-function"),
    own(121, "readfile", "(FileHandle : Integer, var Value : Integer/Real/String) : Integer", "i,&*", I,
        "ReadFile-function"),
    common(122, "fillchar", "(Count : Integer/Real; Value : Char/String) : String", "ir,cs", S),
    own(123, "eof", "(FileHandle : Integer) : Integer", "i", I, "EOF-function"),
    common(124, "strlen", "(Source : String) : Integer", "s", I),
    common(125, "pos", "(Find : String; Source : String) : Integer", "s,s", I),
    own(126, "msggethwnd", "() : Integer", "", I, "MSGGethWnd-statement"),
    own(127, "msggetmessage", "() : Integer", "", I, "MSGGetMessage-statement"),
    own(128, "msggetwparam", "() : Integer", "", I, "MSGGetwParam-statement"),
    own(129, "msggetlparam", "() : Integer", "", I, "MSGGetlParam-statement"),
    own(130, "msggettime", "() : Integer", "", I, "MSGGetTime-statement"),
    own(131, "msggetpointx", "() : Integer", "", I, "MSGGetPointX-statement"),
    own(132, "msggetpointy", "() : Integer", "", I, "MSGGetPointY-statement"),
    common(133, "command", "() : String", "", S),
    own(134, "getscorehandle", "(ScoreName : String) : Integer", "s", I, "GetScoreHandle-function")
        .with_empty_message("ScoreName expected in GetScoreHandle-function!"),
    own(135, "setscorehandle", "(ScoreHandle : Integer) : Integer", "i", I, "SetScoreHandle-function")
        .with_empty_message("ScoreHandle expected in SetScoreHandle-function!"),
    own(136, "geterr", "() : Integer", "", I, "GetErr-statement"),
    common(137, "sin", "(Value : Real/Integer) : Real", "ir", R),
    common(138, "cos", "(Value : Real/Integer) : Real", "ir", R),
    common(139, "tan", "(Value : Real/Integer) : Real", "ir", R),
    common(140, "arctan", "(Value : Real/Integer) : Real", "ir", R),
    common(141, "frac", "(Value : Real) : Real", "r", R),
    common(142, "abs", "(Value : Real/Integer) : Real", "ir", R),
    common(143, "ln", "(Value : Real/Integer) : Real", "ir", R),
    common(144, "log", "(Value : Real/Integer) : Real", "ir", R),
    common(145, "sqrt", "(Value : Real/Integer) : Real", "ir", R),
    common(146, "power", "(Base : Real/Integer; Exponent : Real/Integer) : Real", "ir,ir", R),
    special(147, "getcastframe", "(CastMember) : Integer", I, CallParser::CastFrame, "GetCastFrame-statement"),
    special(148, "getcastchannel", "(CastMember) : Integer", I, CallParser::CastChannel,
            "GetCastChannel-statement"),
    own(149, "asstring", "(expression) : String", "*", S, "AsString-function"),
    own(150, "getcastframevar", "(CastMemberName : String) : Integer", "s", I, "GetCastFrameVar-function"),
    own(151, "getcastchannelvar", "(CastMemberName : String) : Integer", "s", I,
        "GetCastChannelVar-function"),
    own(152, "getdir", "() : String", "", S, "GetDir-statement"),
    own(153, "getmoviedir", "() : String", "", S, "GetMovieDir-statement"),
    own(154, "getbasedir", "() : String", "", S, "GetBaseDir-statement"),
    own(155, "getexedir", "() : String", "", S, "GetExeDir-statement"),
    own(156, "asreal", "(expression) : Real", "*", R, "AsReal-function"),
    own(157, "asinteger", "(expression) : Integer", "*", I, "AsInteger-function"),
    own(158, "hasmousefocus", "(CastMemberName : String) : Integer", "s", I, "HasMouseFocus-function"),
    common(159, "arcsin", "(Value : Real/Integer) : Real", "ir", R),
    common(160, "arccos", "(Value : Real/Integer) : Real", "ir", R),
    own(161, "readinifile", "(Filename : String; Section : String; Key : String) : String", "s,s,s", S,
        "ReadINIFile-function"),
    own(162, "winexec", "(Filename : String; CommandLine : String) : Integer", "s,s", I, "WinExec-function"),
    own(163, "findwindow", "(ClassName : String; WindowName : String) : Integer", "s,s", I,
        "FindWindow-function"),
    own(164, "shellexecute",
        "(Operation : String; File : String; Parameters : String; Directory : String; ShowCmd : Integer) : "
        "Integer",
        "s,s,s,s,i", I, "ShellExecute-function"),
    own(165, "getstagewindowx", "() : Integer", "", I, "GetStageWindowX-function"),
    own(166, "getstagewindowy", "() : Integer", "", I, "GetStageWindowY-function"),
    own(167, "getstagewindoww", "() : Integer", "", I, "GetStageWindowW-function"),
    own(168, "getstagewindowh", "() : Integer", "", I, "GetStageWindowH-function"),
    own(169, "writeinifile", "(Filename : String; Section : String; Key : String; Value : String) : integer",
        "s,s,s,s", I, "WriteINIFile-function"),
    own(170, "filesize", "(Filename : String) : Integer", "s", I, "FileSize-function"),
    own(171, "random", "(Range : Integer) : Integer", "i", I, "Random-function"),
    own(172, "getkeystate", "(Key : Integer) : Integer", "i", I, "GetKeyState-statement")
        .with_paren_label("GetKeyState-function")
        .checking_close(),
    own(173, "dialog", "(Message : String; DialogType : Integer; Buttons : Integer) : Integer", "s,i,i", I,
        "Dialog-function"),
    own(174, "getshiftstate", "() : Integer", "", I, "GetShiftState-function"),
    own(175, "date", "() : Real", "", R, "Date-function"),
    own(176, "datetostr", "(Date : Real) : String", "r", S, "DateToStr-function"),
    own(177, "daynumber", "(Date : Real) : Integer", "r", I, "DayNumber-function"),
    own(178, "getstagehwnd", "() : Integer", "", I, "GetStagehWnd-statement"),
    own(179, "thisyear", "() : Integer", "", I, "ThisYear-function"),
    own(180, "getparent", "(hWnd : Integer) : Integer", "i", I, "GetParent-function"),
    own(181, "fileexistsinbase", "(Basefile : String; Filename : String) : Integer", "s,s", I,
        "FileExistsInBase-function"),
    own(182, "getbasename", "() : String", "", S, "GetBaseName-statement"),
    own(183, "lineinput", "(FileHandle : Integer, var Value : String) : Integer", "i,&s", I,
        "LineInput-function"),
    own(184, "createoleobject", "(ClassName : String) : OLEObject", "s", L, "CreateOLEObject-function"),
    own(185, "getcommunicationobject", "() : OLEObject", "", L, "GetCommunicationObject-statement"),
    own(186, "getresourcestring", "(ResourceName : String) : String", "s", S, "GetResourceString-function"),
    own(187, "asobject", "(expression) : Object", "*", O, "AsObject-function"),
    common(188, "assigned", "(Obj : Object/OLEObject) : Integer", "ol", I),
    own(189, "sendwinmessage", "(hWnd : Integer; Msg : Integer; wParam : Integer; lParam : Integer) : Integer",
        "i,i,i,i", I, "SendWinMessage-function"),
    own(190, "sendmousemessage",
        "(hWnd : Integer; Msg : Integer; Xpos : Integer; Ypos : Integer; Keys : Integer) : Integer",
        "i,i,i,i,i", I, "SendMouseMessage-function"),
    own(191, "postwinmessage", "(hWnd : Integer; Msg : Integer; wParam : Integer; lParam : Integer) : Integer",
        "i,i,i,i", I, "PostWinMessage-function"),
    own(192, "postmousemessage",
        "(hWnd : Integer; Msg : Integer; Xpos : Integer; Ypos : Integer; Keys : Integer) : Integer",
        "i,i,i,i,i", I, "PostMouseMessage-function"),
    own(193, "getmoviecast", "() : Object", "", O, "GetMovieCast-function"),
    own(194, "getplatform", "() : Integer", "", I, "GetPlatForm-statement"),
    own(195, "geterror", "() : String", "", S, "GetError-statement"),
    own(196, "getactiveoleobject", "(ClassName : String) : OLEObject", "s", L, "GetActiveOLEObject-function"),
    own(197, "asoleobject", "(expression) : OLEObject", "*", L, "AsOLEObject-function"),
    own(198, "getclassname", "(Handle : Integer) : String", "i", S, "GetClassName-function"),
    own(199, "getforegroundwindow", "() : Integer", "", I, "GetForegroundWindow-statement"),
    own(200, "sendothermessage",
        "(hWnd : Integer; Msg : Integer; wParam : Integer; lParam : Integer) : Integer", "i,i,i,i", I,
        "SendOtherMessage-function"),
    common(201, "stringtowide", "(Source : String) : WideString", "s", W),
    common(202, "oleempty", "() : OLEObject", "", L),
    common(203, "ischild", "() : Integer", "", I),
    common(204, "getcastmember", "(CastMemberName : String) : Object", "s", O),
    common(205, "exp", "(X : Real/Integer) : Real", "ir", R),
    common(206, "getdrives", "() : String", "", S),
    common(207, "getdrivetype", "(Drive : String/Char) : Integer", "s", I),
    common(208, "dayofweek", "(Date : Real) : Integer", "r", I),
    common(209, "posx", "(Find : String; Source : String) : Integer", "s,s", I),
    common(210, "getfocuscast", "() : Object", "", O),
    common(211, "isactivex", "() : Integer", "", I),
    common(212, "getwindowlong", "(hWnd : Integer; nIndex : Integer) : Integer", "i,i", I),
    common(213, "hex", "(Number : Integer) : String", "i", S),
    common(214, "widetostring", "(Source : WideString) : String", "w", S),
    common(215, "overlap", "(CastMember1 : Object; CastMember2 : Object) : Integer", "o,o", I),
    common(216, "messagepending", "(MsgFilterMin : Integer; MsgFilterMax : Integer) : Integer", "i,i", I),
    common(217, "getinifile", "() : String", "", S),
    common(218, "getvolumeserialnumber", "(Drive : String/Char) : String", "s", S),
    common(219, "getpointx", "() : Integer", "", I),
    common(220, "getpointy", "() : Integer", "", I),
    common(221, "runapp",
           "(File : String; Parameters : String; Caption : String; ShowCmd : Integer; Wait_ms : Integer) : "
           "Integer",
           "s,s,s,i,i", I),
    common(222, "getstagex", "() : Integer", "", I),
    common(223, "getstagey", "() : Integer", "", I),
    common(224, "getstagew", "() : Integer", "", I),
    common(225, "getstageh", "() : Integer", "", I),
    common(226, "getcolors", "() : Integer", "", I),
    common(227, "replace", "(Find : String; Replace : String; Source : String) : String", "s,s,s", S),
    common(228, "find", "(Find : String; Source : String; StartPos : Integer) : Integer", "s,s,i", I),
    common(229, "addfile", "(Base : String; File : String) : Integer", "s,s", I),
    common(230, "deletefile", "(Base : String; File : String) : Integer", "s,s", I),
    common(231, "getbaseindex", "(Base : String) : String", "s", S),
    common(232, "extractfile", "(Base : String; File : String; Destination : String) : Integer", "s,s,s", I),
    common(233, "getfullmoviename", "() : String", "", S),
    common(234, "findfiles", "(Path : String) : String", "s", S),
    common(235, "getsystempath", "(SystemPath : Integer) : String", "i", S),
    common(236, "wincopyfile", "(sSrcFile : String; sDstFile : String; iFailIfExist: Integer;) : integer",
           "s,s,i", I),
    own(237, "time", "() : Real", "", R, "Time-function"),
    own(238, "timetostr", "(Time : Real) : String", "r", S, "TimeToStr-function"),
};

constexpr Routine kStatements[] = {
    own(999, "stay", "()", "", "stay-statement"),
    special(1000, "goto", "(Frame : Integer)", kTypeNone, CallParser::GotoMarker, "goto-statement"),
    own(1001, "break", "()", "", "Break-statement"),
    own(1002, "refresh", "()", "", "refresh-statement"),
    common(1003, "debugprint", "(DebugInfo : Integer/Real/Char/String)", "ircsw"),
    own(1004, "loadscore", "(ScoreName : String; ReplaceScore : String; BAR : Integer)", "s,s,i",
        "LoadScore-statement"),
    own(1005, "sendmessage", "(iParam : Integer; sParam : String)", "i,s", "SendMessage-statement"),
    own(1006, "loadmovie", "(MovieName : String)", "s", "LoadMovie-statement"),
    common(1007, "chdir", "(Dir : String)", "s"),
    common(1008, "bringwindowtotop", "(hWnd : Integer)", "i"),
    common(1009, "movestagewindow", "(x : Integer; y : Integer; Width : Integer; Height : Integer)", "i,i,i,i"),
    own(1010, "terminate", "()", "", "Terminate-statement"),
    own(1011, "cancelterminate", "()", "", "CancelTerminate-statement"),
    common(1012, "showstagewindow", "(State : Integer)", "i"),
    common(1013, "movestage", "(Width : Integer; Height : Integer)", "i,i"),
    own(1014, "stoptab", "()", "", "StopTab-statement"),
    own(1015, "copycastmember", "(SourceFrame, SourceChannel, DestFrame, DestChannel : Integer)", "i,i,i,i",
        "CopyCastMember-statement"),
    own(1016, "deletecastmember", "(Frame, Channel : Integer)", "i,i", "DeleteCastMember-statement"),
    own(1017, "movecastmember", "(SourceFrame, SourceChannel, DestFrame, DestChannel : Integer)", "i,i,i,i",
        "MoveCastMember-statement"),
    common(1018, "raise", "(ErrorMsg : String; ErrorNumber : Integer)", "s,i"),
    own(1019, "showhint",
        "(Message : String; Show : Integer; VisibleTime : Integer; Width : Integer; Height : Integer)",
        "s,i,i,i,i", "ShowHint-statement"),
    own(1020, "minimize", "()", "", "Minimize-statement"),
    common(1021, "setactivewindow", "(hWnd : Integer)", "i"),
    own(1022, "restore", "()", "", "Restore-statement"),
    own(1023, "bringtofront", "()", "", "BringToFront-statement"),
    own(1024, "sendevent", "()", "", "SendEvent-statement"),
    own(1025, "maximize", "()", "", "Maximize-statement"),
    common(1026, "setforegroundwindow", "(hWnd : Integer)", "i"),
    common(1027, "stopsound", "()", ""),
    common(1028, "stayontop", "()", ""),
    common(1029, "setwindowlong", "(hWnd : Integer; nIndex : Integer; dwNewLong : Integer)", "i,i,i"),
    common(1030, "rereadinifile", "(INIFile : String)", "s"),
    common(1031, "stayontopnofocus", "()", ""),
    common(1032, "usevideoram", "(True/False : Integer)", "i"),
    common(1033, "setcursorpos", "(x : Integer; y : Integer)", "i,i"),
    common(1034, "clearstayontop", "()", ""),
    common(1035, "focusstage", "()", ""),
    common(1036, "beginkeepalias", "()", ""),
    common(1037, "endkeepalias", "()", ""),
    common(1038, "createdir", "(NewDir : String)", "s"),
    common(1038, "mkdir", "(NewDir : String)", "s"),
    common(1039, "asltodir", "(directorypath : String; assetlistfile : String; emptydir : integer)", "s,s,i"),
};

constexpr std::size_t kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);
constexpr std::size_t kStatementCount = sizeof(kStatements) / sizeof(kStatements[0]);

// Rows are in number order, one per number except the statement number
// that createdir and mkdir share (mkdir's row follows createdir's).
constexpr std::int32_t kSharedNumber = 1038;
static_assert(kFunctionCount == Routine::kLastFunction - Routine::kFirstFunction + 1, "139 functions");
static_assert(kStatementCount == Routine::kLastStatement - Routine::kFirstStatement + 2, "42 statement names");

constexpr bool numbered_in_order() {
  for (std::size_t i = 0; i < kFunctionCount; ++i)
    if (kFunctions[i].number != Routine::kFirstFunction + static_cast<std::int32_t>(i)) return false;
  for (std::size_t i = 0; i < kStatementCount; ++i) {
    std::int32_t want = Routine::kFirstStatement + static_cast<std::int32_t>(i);
    if (want > kSharedNumber) --want;
    if (kStatements[i].number != want) return false;
  }
  return true;
}
static_assert(numbered_in_order(), "catalogue rows must be in number order");

std::int32_t type_of_letter(char c) {
  switch (c) {
    case 'i': return kTypeInteger;
    case 'r': return kTypeReal;
    case 'c': return kTypeChar;
    case 's': return kTypeString;
    case 'o': return kTypeObject;
    case 'l': return kTypeOleObject;
    case 'w': return kTypeWideString;
    default: return -1;
  }
}

}  // namespace

const Routine* function_routines(std::size_t* count) {
  *count = kFunctionCount;
  return kFunctions;
}

const Routine* statement_routines(std::size_t* count) {
  *count = kStatementCount;
  return kStatements;
}

const Routine* routine_by_number(std::int32_t number) {
  if (number >= Routine::kFirstFunction && number <= Routine::kLastFunction)
    return &kFunctions[number - Routine::kFirstFunction];
  if (number >= Routine::kFirstStatement && number <= Routine::kLastStatement) {
    // Numbers after the shared one sit one row further down.
    std::int32_t row = number - Routine::kFirstStatement + (number > kSharedNumber ? 1 : 0);
    return &kStatements[row];
  }
  return nullptr;
}

void build_function_table(TAVL& functions) {
  for (const Routine& r : kFunctions) functions.insert(r.name, r.number);
}

void build_statement_table(TAVL& statements) {
  for (const Routine& r : kStatements) statements.insert(r.name, r.number);
}

bool decode_args(std::string_view args, std::vector<ArgRule>& out) {
  out.clear();
  if (args.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = args.find(',', start);
    std::string_view part = args.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    ArgRule rule;
    if (!part.empty() && part.front() == '&') {
      rule.variable = true;
      part.remove_prefix(1);
    }
    if (part.empty()) return false;
    if (part == "*") {
      rule.any = true;
    } else {
      for (char c : part) {
        std::int32_t t = type_of_letter(c);
        if (t < 0) return false;
        rule.types = static_cast<std::uint8_t>(rule.types | (1u << t));
      }
    }
    out.push_back(rule);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace zenprs
