/*
 * Builds and searches the table of named constants that scripts can use. Built-in and
 * host-supplied constants end up in the same form: a heap-allocated valuetype holding a type code
 * and one value, stored under its lower-cased name. The typed add functions create that entry and
 * insert_entry files it. A host's constant comes in through add_constant, which first maps its
 * variant type to one of three compile-time types and then calls the matching add function.
 */
#include "compiler/constants.h"

namespace zenprs {

namespace {

// Windows SDK values written out (the win32 tests check them against the
// SDK headers): the HRESULTs and WS_POPUP family are negative as 32-bit.
constexpr std::int32_t hr(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// The value field is a signed 32-bit integer, and brace initialisation refuses an unsigned literal
// that does not fit, so values with the top bit set go through hr(): 0x80020005 becomes
// -2147352571. Some entries combine others and must stay in step with them: WS_POPUPWINDOW is
// WS_POPUP, WS_BORDER and WS_SYSMENU together, 0x80000000 + 0x800000 + 0x80000 = 0x80880000.
const BuiltinConstant kBuiltins[] = {
    {"FAILURE", 0},
    {"SUCCESS", 1},
    {"TRANSPARENT_COPY", 0},
    {"TRANSPARENT_TRANSPARENT", 1},
    {"TRANSPARENT_SPECIAL", 2},
    {"TRANSPARENT_HOTSPOT", 4},
    {"PF_WIN95", 1},
    {"PF_WIN98", 2},
    {"PF_NT40", 4},
    {"PF_NT50", 5},
    {"PF_WIN2000", 3},
    {"ERR_BREAK", 1000},
    {"ERR_INVALID_SCORENAME", 1001},
    {"ERR_INVALID_VARIABLE_INDEX", 1002},
    {"ERR_NO_PROCEDURE", 1003},
    {"ERR_NO_FUNCTION", 1004},
    {"ERR_FUNCTION_NOT_ASSIGNED", 1005},
    {"ERR_ILLEGAL_PROP", 1006},
    {"ERR_ILLEGAL_EVENT", 1007},
    {"ERR_SCORE_NOT_RUNNING", 1008},
    {"ERR_RUNNING_METHOD", 1009},
    {"ERR_INVALID_CASTMEMBERNAME", 1010},
    {"ERR_INVALID_PARAMETER", 1011},
    {"ERR_INVALID_OLEOBJECT", 1012},
    {"ERR_INVALID_OLEMETHOD", 1013},
    {"ERR_OTHER_ERROR", 1111},
    {"DISP_E_UNKNOWNINTERFACE", hr(0x80020001u)},
    {"DISP_E_MEMBERNOTFOUND", hr(0x80020003u)},
    {"DISP_E_PARAMNOTFOUND", hr(0x80020004u)},
    {"DISP_E_TYPEMISMATCH", hr(0x80020005u)},
    {"DISP_E_UNKNOWNNAME", hr(0x80020006u)},
    {"DISP_E_NONAMEDARGS", hr(0x80020007u)},
    {"DISP_E_BADVARTYPE", hr(0x80020008u)},
    {"DISP_E_OVERFLOW", hr(0x8002000Au)},
    {"DISP_E_BADINDEX", hr(0x8002000Bu)},
    {"DISP_E_UNKNOWNLCID", hr(0x8002000Cu)},
    {"DISP_E_ARRAYISLOCKED", hr(0x8002000Du)},
    {"DISP_E_BADPARAMCOUNT", hr(0x8002000Eu)},
    {"DISP_E_PARAMNOTOPTIONAL", hr(0x8002000Fu)},
    {"DISP_E_BADCALLEE", hr(0x80020010u)},
    {"DISP_E_NOTACOLLECTION", hr(0x80020011u)},
    {"E_OUTOFMEMORY", hr(0x8007000Eu)},
    {"ERR_ILLEGAL_MOVIE", 2000},
    {"ERR_ILLEGAL_SCORE", 2001},
    {"ERR_ILLEGAL_CASTMEMBER", 2002},
    {"WM_MOUSEMOVE", 0x200},
    {"WM_LBUTTONDOWN", 0x201},
    {"WM_RBUTTONDOWN", 0x204},
    {"WM_LBUTTONUP", 0x202},
    {"WM_RBUTTONUP", 0x205},
    {"WM_LBUTTONDBLCLK", 0x203},
    {"WM_RBUTTONDBLCLK", 0x206},
    {"WM_CHAR", 0x102},
    {"WM_KEYDOWN", 0x100},
    {"WM_KEYUP", 0x101},
    {"WM_SYSCHAR", 0x106},
    {"WM_SYSKEYDOWN", 0x104},
    {"WM_SYSKEYUP", 0x105},
    {"WM_DEADCHAR", 0x103},
    {"WM_KEYFIRST", 0x100},
    {"WM_KEYLAST", 0x108},
    {"WM_MOUSEFIRST", 0x200},
    {"WM_MOUSELAST", 0x20A},
    {"WM_MOUSECLICKFIRST", 513},
    {"WM_MOUSECLICKLAST", 521},
    {"DRIVE_UNKNOWN", 0},
    {"DRIVE_NO_ROOT_DIR", 1},
    {"DRIVE_REMOVABLE", 2},
    {"DRIVE_FIXED", 3},
    {"DRIVE_REMOTE", 4},
    {"DRIVE_CDROM", 5},
    {"DRIVE_RAMDISK", 6},
    {"MK_CONTROL", 0x8},
    {"MK_LBUTTON", 0x1},
    {"MK_MBUTTON", 0x10},
    {"MK_RBUTTON", 0x2},
    {"MK_SHIFT", 0x4},
    {"GWL_EXSTYLE", -20},
    {"GWL_STYLE", -16},
    {"WS_EX_ACCEPTFILES", 0x10},
    {"WS_EX_APPWINDOW", 0x40000},
    {"WS_EX_CLIENTEDGE", 0x200},
    {"WS_EX_CONTEXTHELP", 0x400},
    {"WS_EX_CONTROLPARENT", 0x10000},
    {"WS_EX_DLGMODALFRAME", 0x1},
    {"WS_EX_LEFT", 0},
    {"WS_EX_LEFTSCROLLBAR", 0x4000},
    {"WS_EX_LTRREADING", 0},
    {"WS_EX_MDICHILD", 0x40},
    {"WS_EX_NOPARENTNOTIFY", 0x4},
    {"WS_EX_OVERLAPPEDWINDOW", 0x300},
    {"WS_EX_PALETTEWINDOW", 0x188},
    {"WS_EX_RIGHT", 0x1000},
    {"WS_EX_RIGHTSCROLLBAR", 0},
    {"WS_EX_RTLREADING", 0x2000},
    {"WS_EX_STATICEDGE", 0x20000},
    {"WS_EX_TOOLWINDOW", 0x80},
    {"WS_EX_TOPMOST", 0x8},
    {"WS_EX_TRANSPARENT", 0x20},
    {"WS_EX_WINDOWEDGE", 0x100},
    {"WS_BORDER", 0x800000},
    {"WS_CAPTION", 0xC00000},
    {"WS_CHILD", 0x40000000},
    {"WS_CHILDWINDOW", 0x40000000},
    {"WS_CLIPCHILDREN", 0x2000000},
    {"WS_CLIPSIBLINGS", 0x4000000},
    {"WS_DISABLED", 0x8000000},
    {"WS_DLGFRAME", 0x400000},
    {"WS_GROUP", 0x20000},
    {"WS_HSCROLL", 0x100000},
    {"WS_ICONIC", 0x20000000},
    {"WS_MAXIMIZE", 0x1000000},
    {"WS_MAXIMIZEBOX", 0x10000},
    {"WS_MINIMIZE", 0x20000000},
    {"WS_MINIMIZEBOX", 0x20000},
    {"WS_OVERLAPPED", 0},
    {"WS_OVERLAPPEDWINDOW", 0xCF0000},
    {"WS_POPUP", hr(0x80000000u)},
    {"WS_POPUPWINDOW", hr(0x80880000u)},
    {"WS_SIZEBOX", 0x40000},
    {"WS_SYSMENU", 0x80000},
    {"WS_TABSTOP", 0x10000},
    {"WS_THICKFRAME", 0x40000},
    {"WS_TILED", 0},
    {"WS_TILEDWINDOW", 0xCF0000},
    {"WS_VISIBLE", 0x10000000},
    {"WS_VSCROLL", 0x200000},
    {"Program_Files", 10},
    {"My_Documents", 11},
    {"Personal", 11},
    {"My_Pictures", 12},
    {"Desktop", 13},
    {"StartUp", 14},
    {"AppData", 15},
};

// The table takes over v here. CompileState builds its constant table with dispose_constant, which
// calls delete, so v must come from new and must not be freed or shared by the caller.
void insert_entry(TAVL& constants, std::string_view name, valuetype* v) {
  std::string key(name);
  lower_ascii(key);
  v->Name = key;
  // The parser uses the same -1 count for a plain variable, as opposed to an array.
  v->Count = -1;
  constants.Insert(key, reinterpret_cast<TAVL::Value>(v));
}

}  // namespace

// Count is written without a check, so it must not be null. The returned array is static and stays
// valid for the whole run.
const BuiltinConstant* builtin_constants(std::size_t* count) {
  *count = sizeof(kBuiltins) / sizeof(kBuiltins[0]);
  return kBuiltins;
}

void build_constant_table(TAVL& constants) {
  // Going through add_integer_constant gives each table entry its own valuetype, so the disposer
  // never meets a pointer into the static array.
  for (const BuiltinConstant& c : kBuiltins) add_integer_constant(constants, c.name, c.value);
}

void add_integer_constant(TAVL& constants, std::string_view name, std::int32_t value) {
  auto* v = new valuetype;
  v->Type = kTypeInteger;
  v->IntValue = value;
  insert_entry(constants, name, v);
}

void add_real_constant(TAVL& constants, std::string_view name, double value) {
  auto* v = new valuetype;
  v->Type = kTypeReal;
  v->RealValue = value;
  insert_entry(constants, name, v);
}

void add_string_constant(TAVL& constants, std::string_view name, std::string_view value) {
  auto* v = new valuetype;
  v->Type = kTypeString;
  // The text is copied, so the caller's buffer may go away after the call.
  v->StrValue = std::string(value);
  insert_entry(constants, name, v);
}

// The name is passed on as given; matching it to the lower-cased keys is left to the table's find.
// A missing name gives 0, which turns into a null pointer. A found entry still belongs to the
// table.
const valuetype* find_constant(const TAVL& constants, std::string_view name) {
  return reinterpret_cast<const valuetype*>(constants.find(name));
}

// Codes are compared whole, so a variant code with flag bits added, such as 0x4003 for a
// by-reference 3, is refused. On refusal *type is left as it was, so callers must test the result
// before using it.
bool constant_type_of_variant(std::uint16_t vartype, std::uint8_t* type) {
  switch (vartype) {
    case 2: case 3: case 11: case 17: *type = kTypeInteger; return true;
    case 4: case 5: *type = kTypeReal; return true;
    case 8: case 256: *type = kTypeString; return true;
    default: return false;
  }
}

bool add_constant(TAVL& constants, std::string_view name, const ConstantValue& value) {
  std::uint8_t type = 0;
  // Checked before anything is allocated, so a refused constant leaves neither an entry nor a
  // stray valuetype behind.
  if (!constant_type_of_variant(value.vartype, &type)) return false;
  switch (type) {
    case kTypeInteger: add_integer_constant(constants, name, value.int_value); break;
    case kTypeReal: add_real_constant(constants, name, value.real_value); break;
    // Only strings reach the default, because constant_type_of_variant yields just three types. A
    // fourth type added there needs its own case here, or its constants would be stored as text.
    // With vartype 3 and int_value 7, for example, the entry is the integer 7 and the other two
    // fields are ignored.
    default: add_string_constant(constants, name, value.text); break;
  }
  return true;
}

}  // namespace zenprs
