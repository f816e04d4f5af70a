// The components of the settings box on the server's form: the picture,
// the interval group, the buttons and the tray menu, with their fonts and
// colours. The form itself is the server's main window.
#pragma once
#include <windows.h>

#include <string>

#include "settings/server_texts.h"

namespace lxserver::win32 {

// The system conversion of the UTF-8 texts for the wide window functions.
std::wstring from_utf8(const std::string& text);

class SettingsForm {
 public:
  SettingsForm() = default;
  ~SettingsForm();
  SettingsForm(const SettingsForm&) = delete;
  SettingsForm& operator=(const SettingsForm&) = delete;

  // Creates the components on `form` at their design places and sizes.
  bool create(HWND form, HINSTANCE instance);
  void apply_texts(const ServerTexts& texts);

  void show();  // shown and brought to the front
  void hide();
  // popTrayMenu at the pointer, with the form in the foreground.
  void pop_up_menu();

  bool is_picture(HWND window) const { return window && window == picture_; }
  // WM_CTLCOLORSTATIC: white on black for the picture, the group and the label.
  HBRUSH static_colours(HDC dc, HWND control) const;
  int selected_interval() const;

 private:
  HWND form_ = nullptr;
  HWND picture_ = nullptr;
  HWND tooltip_ = nullptr;
  HMENU menu_ = nullptr;  // the resource menu; its first pop-up is popTrayMenu
  HFONT font_ = nullptr;
  HFONT bold_font_ = nullptr;
  HBRUSH black_ = nullptr;
};

}  // namespace lxserver::win32
