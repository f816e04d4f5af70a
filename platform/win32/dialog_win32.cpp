#include <windows.h>

#include <string>

#include "platform/dialog.h"

namespace platform {
namespace {

// The title a box without an icon carries: the program's name, as the
// host's own boxes show it.
std::string program_title() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name(path, n < MAX_PATH ? n : 0);
  std::size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

int show_message_dialog(std::string_view message, DialogIcon icon, DialogButtons buttons) {
  UINT flags = MB_TASKMODAL | MB_SETFOREGROUND;
  std::string title;
  switch (icon) {
    case DialogIcon::Warning: flags |= MB_ICONWARNING; title = "Warning"; break;
    case DialogIcon::Error: flags |= MB_ICONERROR; title = "Error"; break;
    case DialogIcon::Information: flags |= MB_ICONINFORMATION; title = "Information"; break;
    case DialogIcon::Question: flags |= MB_ICONQUESTION; title = "Confirm"; break;
    case DialogIcon::None: title = program_title(); break;
  }
  switch (buttons) {
    case DialogButtons::Ok: flags |= MB_OK; break;
    case DialogButtons::OkCancel: flags |= MB_OKCANCEL; break;
    case DialogButtons::YesNo: flags |= MB_YESNO; break;
    case DialogButtons::YesNoCancel: flags |= MB_YESNOCANCEL; break;
  }
  const std::string text(message);
  // No owner: with MB_TASKMODAL every top-level window of this thread (the
  // host's stage among them) is disabled while the box is up.
  return MessageBoxA(nullptr, text.c_str(), title.c_str(), flags);
}

}  // namespace platform
