// Catalogued routines that nothing implements yet: scripts that call them
// compile, and the run ends with 1004 "No such function". Implementing one
// means moving its row into its family's list with the implementation
// added (routine_table.h).
#include "routines/routine_table.h"

namespace zenprs {
namespace {

using namespace rows;

constexpr Routine kRows[] = {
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
    own(172, "getkeystate", "(Key : Integer) : Integer", "i", I, "GetKeyState-statement")
        .with_paren_label("GetKeyState-function")
        .checking_close(),
    own(174, "getshiftstate", "() : Integer", "", I, "GetShiftState-function"),
    own(178, "getstagehwnd", "() : Integer", "", I, "GetStagehWnd-statement"),
    own(180, "getparent", "(hWnd : Integer) : Integer", "i", I, "GetParent-function"),
    own(184, "createoleobject", "(ClassName : String) : OLEObject", "s", L, "CreateOLEObject-function"),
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
    own(196, "getactiveoleobject", "(ClassName : String) : OLEObject", "s", L, "GetActiveOLEObject-function"),
    own(198, "getclassname", "(Handle : Integer) : String", "i", S, "GetClassName-function"),
    own(199, "getforegroundwindow", "() : Integer", "", I, "GetForegroundWindow-statement"),
    own(200, "sendothermessage",
        "(hWnd : Integer; Msg : Integer; wParam : Integer; lParam : Integer) : Integer", "i,i,i,i", I,
        "SendOtherMessage-function"),
    common(212, "getwindowlong", "(hWnd : Integer; nIndex : Integer) : Integer", "i,i", I),
    common(216, "messagepending", "(MsgFilterMin : Integer; MsgFilterMax : Integer) : Integer", "i,i", I),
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
    common(1008, "bringwindowtotop", "(hWnd : Integer)", "i"),
    common(1009, "movestagewindow", "(x : Integer; y : Integer; Width : Integer; Height : Integer)", "i,i,i,i"),
    common(1012, "showstagewindow", "(State : Integer)", "i"),
    common(1013, "movestage", "(Width : Integer; Height : Integer)", "i,i"),
    common(1021, "setactivewindow", "(hWnd : Integer)", "i"),
    common(1026, "setforegroundwindow", "(hWnd : Integer)", "i"),
    common(1027, "stopsound", "()", ""),
    common(1028, "stayontop", "()", ""),
    common(1029, "setwindowlong", "(hWnd : Integer; nIndex : Integer; dwNewLong : Integer)", "i,i,i"),
    common(1031, "stayontopnofocus", "()", ""),
    common(1032, "usevideoram", "(True/False : Integer)", "i"),
    common(1033, "setcursorpos", "(x : Integer; y : Integer)", "i,i"),
    common(1034, "clearstayontop", "()", ""),
    common(1035, "focusstage", "()", ""),
};

}  // namespace

RoutineList unimplemented_routine_rows() { return list_of(kRows); }

}  // namespace zenprs
