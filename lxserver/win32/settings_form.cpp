/*
 * Builds the settings box on the server's existing window and drives it together with the tray
 * menu. create makes the controls from a table, plus fonts, brush, tooltip and menu; apply_texts
 * then fills in the captions and needs those handles, so it runs after a successful create. The
 * controls report to the form's window procedure, which calls back into show, hide, pop_up_menu
 * and the query functions. The texts are UTF-8 and are converted for the wide window functions.
 */
#include "settings_form.h"

#include <commctrl.h>

#include "resource_ids.h"

namespace lxserver::win32 {
namespace {

enum class Font { kNone, kPlain, kBold };

// The design of the box, in client pixels. The label and the combo box sit
// inside the group (at 10, 16 and 8, 45 of it); the group comes last, below
// them in the z-order, so it never paints over them.
struct Component {
  int id;
  const wchar_t* window_class;
  DWORD style;
  int x, y, w, h;
  Font font;
};

// The group's corner on the form. Components inside it add their offset: the label lands at 1 + 10
// = 11, 74 + 16 = 90.
constexpr int kGroupX = 1, kGroupY = 74;

const Component kComponents[] = {
    {IDC_IMAGE1, L"STATIC", SS_BITMAP | SS_NOTIFY, 2, 2, 61, 70, Font::kNone},
    {IDC_INTERVAL_LABEL, L"STATIC", SS_LEFT, kGroupX + 10, kGroupY + 16, 175, 30, Font::kPlain},
    // 19 pixels of edit field; the height given here is the dropped list's.
    {IDC_INTERVAL, L"COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP,
     kGroupX + 8, kGroupY + 45, 100, 120, Font::kPlain},
    {IDC_OK, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 2, 150, 62, 19, Font::kPlain},
    {IDC_CANCEL, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 140, 150, 62, 19, Font::kPlain},
    {IDC_SETTINGS, L"BUTTON", BS_GROUPBOX, kGroupX, kGroupY, 200, 72, Font::kBold},
};

HFONT verdana(int weight) {
  // A negative height asks for a character height of 11 pixels; a positive one would include the
  // internal leading.
  return CreateFontW(-11, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, L"Verdana");
}

void set_text(HWND window, const std::string& text) {
  SetWindowTextW(window, from_utf8(text).c_str());
}

void set_menu_text(HMENU menu, UINT id, const std::string& text) {
  std::wstring caption = from_utf8(text);
  MENUITEMINFOW item = {};
  item.cbSize = sizeof item;
  item.fMask = MIIM_STRING;
  item.dwTypeData = &caption[0];
  SetMenuItemInfoW(menu, id, FALSE, &item);
}

}  // namespace

// Measures first, then converts into a buffer of that size. The empty text returns early because
// the conversion treats a length of 0 as an error; a failed measurement also gives an empty
// result.
std::wstring from_utf8(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

// Frees the menu, fonts and brush as far as create got; the child windows are destroyed with the
// form.
SettingsForm::~SettingsForm() {
  if (menu_) DestroyMenu(menu_);
  if (font_) DeleteObject(font_);
  if (bold_font_) DeleteObject(bold_font_);
  if (black_) DeleteObject(black_);
}

// Fails on a missing control or menu; a missing picture or tooltip is tolerated. Handles made
// before a failure stay in the members for the destructor.
bool SettingsForm::create(HWND form, HINSTANCE instance) {
  form_ = form;
  font_ = verdana(FW_NORMAL);
  bold_font_ = verdana(FW_BOLD);
  black_ = CreateSolidBrush(RGB(0, 0, 0));
  for (const Component& c : kComponents) {
    // For a child window the menu argument carries the control identifier, which GetDlgItem and
    // WM_COMMAND use later.
    HWND control = CreateWindowExW(
        0, c.window_class, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | c.style, c.x, c.y, c.w,
        c.h, form, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
    if (!control) return false;
    if (c.font != Font::kNone)
      SendMessageW(control, WM_SETFONT,
                   reinterpret_cast<WPARAM>(c.font == Font::kBold ? bold_font_ : font_), FALSE);
  }
  SetWindowTextW(GetDlgItem(form, IDC_OK), L"OK");

  // Image1: sized to its picture, hand cursor (the form answers WM_SETCURSOR)
  // and the tooltip "Om Lexitip".
  picture_ = GetDlgItem(form, IDC_IMAGE1);
  HANDLE bitmap = LoadImageW(instance, MAKEINTRESOURCEW(IDB_PICTURE), IMAGE_BITMAP, 0, 0, 0);
  if (bitmap) SendMessageW(picture_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form,
                             nullptr, instance, nullptr);
  if (tooltip_) {
    TOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    // uId is a window handle, not a number, and the tooltip subclasses that window to see its
    // mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = form;
    tool.uId = reinterpret_cast<UINT_PTR>(picture_);
    wchar_t hint[] = L"Om Lexitip";
    tool.lpszText = hint;
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }

  menu_ = LoadMenuW(instance, MAKEINTRESOURCEW(IDM_TRAY_MENU));
  if (!menu_) return false;
  SetMenuDefaultItem(GetSubMenu(menu_, 0), IDM_SETTINGS, FALSE);
  return true;
}

void SettingsForm::apply_texts(const ServerTexts& texts) {
  set_text(GetDlgItem(form_, IDC_SETTINGS), texts.settings);
  set_text(GetDlgItem(form_, IDC_INTERVAL_LABEL), texts.interval);
  HWND box = GetDlgItem(form_, IDC_INTERVAL);
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  // The combo box has no CBS_SORT, so items keep this order and their indexes match
  // interval_for_item.
  for (const std::string& speed : texts.speeds)
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(from_utf8(speed).c_str()));
  // The text of the second item without selecting it: the watch timer stays
  // at its start interval until the user chooses.
  set_text(box, texts.interval_text);
  set_text(GetDlgItem(form_, IDC_OK), texts.ok);
  set_text(GetDlgItem(form_, IDC_CANCEL), texts.exit);
  HMENU popup = GetSubMenu(menu_, 0);
  set_menu_text(popup, IDM_SETTINGS, texts.show_settings);
  set_menu_text(popup, IDM_ABOUT, texts.about);
  set_menu_text(popup, IDM_EXIT, texts.exit);
}

void SettingsForm::show() {
  ShowWindow(form_, SW_SHOWNORMAL);
  SetForegroundWindow(form_);
}

void SettingsForm::hide() { ShowWindow(form_, SW_HIDE); }

void SettingsForm::pop_up_menu() {
  POINT at = {0, 0};
  GetCursorPos(&at);
  // A menu of a background window would stay open when the user clicks elsewhere.
  SetForegroundWindow(form_);
  TrackPopupMenu(GetSubMenu(menu_, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, form_,
                 nullptr);
  // Lets the menu close when the user clicks elsewhere afterwards.
  PostMessageW(form_, WM_NULL, 0, 0);
}

// The returned brush paints the background and stays owned by this object, so the caller must not
// delete it.
HBRUSH SettingsForm::static_colours(HDC dc, HWND) const {
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, RGB(0, 0, 0));
  return black_;
}

// CB_ERR is -1, so no selection comes out as the -1 that interval_for_item rejects.
int SettingsForm::selected_interval() const {
  return static_cast<int>(SendMessageW(GetDlgItem(form_, IDC_INTERVAL), CB_GETCURSEL, 0, 0));
}

}  // namespace lxserver::win32
