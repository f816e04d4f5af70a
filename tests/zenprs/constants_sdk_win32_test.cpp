// The built-in constants that carry Windows SDK values, checked against the
// SDK headers of the toolchain.
#include <windows.h>
#include <winerror.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "compiler/constants.h"

namespace zenprs {
namespace {

// Builds a map from constant name to SDK value, then walks the built-in table and compares the
// entries found in the map. A wrong value fails with the constant's name; a name absent from the
// table shows up only in the final count.
TEST(ConstantsSdk, ValuesMatchTheSdkHeaders) {
  // In the macro `#n` keeps the name as written, while `(n)` expands to the value. The cast brings
  // signed and unsigned SDK types to 32 signed bits: WS_POPUP, 0x80000000, becomes -2147483648.
  // Keys are names, so aliases such as WS_CHILD and WS_CHILDWINDOW remain separate entries.
  std::map<std::string, std::int32_t> sdk = {
#define SDK(n) {#n, static_cast<std::int32_t>(n)}
      SDK(DISP_E_UNKNOWNINTERFACE), SDK(DISP_E_MEMBERNOTFOUND), SDK(DISP_E_PARAMNOTFOUND),
      SDK(DISP_E_TYPEMISMATCH), SDK(DISP_E_UNKNOWNNAME), SDK(DISP_E_NONAMEDARGS), SDK(DISP_E_BADVARTYPE),
      SDK(DISP_E_OVERFLOW), SDK(DISP_E_BADINDEX), SDK(DISP_E_UNKNOWNLCID), SDK(DISP_E_ARRAYISLOCKED),
      SDK(DISP_E_BADPARAMCOUNT), SDK(DISP_E_PARAMNOTOPTIONAL), SDK(DISP_E_BADCALLEE),
      SDK(DISP_E_NOTACOLLECTION), SDK(E_OUTOFMEMORY), SDK(WM_MOUSEMOVE), SDK(WM_LBUTTONDOWN),
      SDK(WM_RBUTTONDOWN), SDK(WM_LBUTTONUP), SDK(WM_RBUTTONUP), SDK(WM_LBUTTONDBLCLK),
      SDK(WM_RBUTTONDBLCLK), SDK(WM_CHAR), SDK(WM_KEYDOWN), SDK(WM_KEYUP), SDK(WM_SYSCHAR),
      SDK(WM_SYSKEYDOWN), SDK(WM_SYSKEYUP), SDK(WM_DEADCHAR), SDK(WM_KEYFIRST), SDK(WM_MOUSEFIRST),
      SDK(DRIVE_UNKNOWN), SDK(DRIVE_NO_ROOT_DIR), SDK(DRIVE_REMOVABLE), SDK(DRIVE_FIXED), SDK(DRIVE_REMOTE),
      SDK(DRIVE_CDROM), SDK(DRIVE_RAMDISK), SDK(MK_CONTROL), SDK(MK_LBUTTON), SDK(MK_MBUTTON),
      SDK(MK_RBUTTON), SDK(MK_SHIFT), SDK(GWL_EXSTYLE), SDK(GWL_STYLE), SDK(WS_EX_ACCEPTFILES),
      SDK(WS_EX_APPWINDOW), SDK(WS_EX_CLIENTEDGE), SDK(WS_EX_CONTEXTHELP), SDK(WS_EX_CONTROLPARENT),
      SDK(WS_EX_DLGMODALFRAME), SDK(WS_EX_LEFT), SDK(WS_EX_LEFTSCROLLBAR), SDK(WS_EX_LTRREADING),
      SDK(WS_EX_MDICHILD), SDK(WS_EX_NOPARENTNOTIFY), SDK(WS_EX_OVERLAPPEDWINDOW), SDK(WS_EX_PALETTEWINDOW),
      SDK(WS_EX_RIGHT), SDK(WS_EX_RIGHTSCROLLBAR), SDK(WS_EX_RTLREADING), SDK(WS_EX_STATICEDGE),
      SDK(WS_EX_TOOLWINDOW), SDK(WS_EX_TOPMOST), SDK(WS_EX_TRANSPARENT), SDK(WS_EX_WINDOWEDGE),
      SDK(WS_BORDER), SDK(WS_CAPTION), SDK(WS_CHILD), SDK(WS_CHILDWINDOW), SDK(WS_CLIPCHILDREN),
      SDK(WS_CLIPSIBLINGS), SDK(WS_DISABLED), SDK(WS_DLGFRAME), SDK(WS_GROUP), SDK(WS_HSCROLL),
      SDK(WS_ICONIC), SDK(WS_MAXIMIZE), SDK(WS_MAXIMIZEBOX), SDK(WS_MINIMIZE), SDK(WS_MINIMIZEBOX),
      SDK(WS_OVERLAPPED), SDK(WS_OVERLAPPEDWINDOW), SDK(WS_POPUP), SDK(WS_POPUPWINDOW), SDK(WS_SIZEBOX),
      SDK(WS_SYSMENU), SDK(WS_TABSTOP), SDK(WS_THICKFRAME), SDK(WS_TILED), SDK(WS_TILEDWINDOW),
      SDK(WS_VISIBLE), SDK(WS_VSCROLL),
#undef SDK
  };
  // These two are fixed by the language at the values of the older SDKs
  // (newer headers raise them with the message range).
  sdk["WM_KEYLAST"] = 0x108;
  // Must stay out of the SDK() list, which would take the value from the installed headers.
  sdk["WM_MOUSELAST"] = 0x20A;
  std::size_t n = 0;
  const BuiltinConstant* c = builtin_constants(&n);
  std::size_t checked = 0;
  for (std::size_t k = 0; k < n; ++k) {
    auto it = sdk.find(c[k].name);
    // Built-in constants that are not in the map are passed over, not treated as errors.
    if (it == sdk.end()) continue;
    EXPECT_EQ(c[k].value, it->second) << c[k].name;
    ++checked;
  }
  // Makes sure each name in the map was met: one name missing from the built-in table leaves
  // `checked` one short.
  EXPECT_EQ(checked, sdk.size());
}

}  // namespace
}  // namespace zenprs
