// The modal message box a script can open.
#pragma once
#include <string_view>

namespace platform {

enum class DialogIcon { Warning, Error, Information, Question, None };
enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel };

// The buttons as the system numbers them.
enum DialogAnswer : int {
  kDialogFailed = 0,  // the box could not be shown
  kDialogOk = 1,
  kDialogCancel = 2,
  kDialogYes = 6,
  kDialogNo = 7,
};

// Shows `message` and waits until the user presses a button; the calling
// thread's windows are disabled meanwhile. Returns the button pressed.
int show_message_dialog(std::string_view message, DialogIcon icon, DialogButtons buttons);

}  // namespace platform
