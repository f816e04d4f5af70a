/*
 * Answers message boxes through one process-wide responder guarded by a mutex. show_message_dialog
 * takes a copy of it and falls back to the first button when none is installed.
 */
#include <mutex>
#include <utility>

#include "platform/posix_dialog.h"

namespace platform {
namespace {

std::mutex responder_lock;
posix::DialogResponder& responder() {
  static posix::DialogResponder instance;
  return instance;
}

int first_button(DialogButtons buttons) {
  return buttons == DialogButtons::YesNo || buttons == DialogButtons::YesNoCancel ? kDialogYes
                                                                                  : kDialogOk;
}

}  // namespace

namespace posix {

DialogResponder set_dialog_responder(DialogResponder r) {
  std::lock_guard<std::mutex> hold(responder_lock);
  std::swap(responder(), r);
  return r;
}

}  // namespace posix

int show_message_dialog(std::string_view message, DialogIcon icon, DialogButtons buttons) {
  // The copy is called after the lock is released, so a responder can install another one or open
  // a further box without deadlock.
  posix::DialogResponder answer;
  {
    std::lock_guard<std::mutex> hold(responder_lock);
    answer = responder();
  }
  if (!answer) return first_button(buttons);
  return answer(posix::DialogRequest{std::string(message), icon, buttons});
}

}  // namespace platform
