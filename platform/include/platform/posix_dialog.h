// The posix backend's message box: nobody is there to press a button, so
// an answerer installed by the caller (a test) decides.
#pragma once
#ifndef _WIN32
#include <functional>
#include <string>

#include "platform/dialog.h"

namespace platform::posix {

struct DialogRequest {
  std::string message;
  DialogIcon icon;
  DialogButtons buttons;
};

using DialogResponder = std::function<int(const DialogRequest&)>;

// Installs the answerer and returns the previous one. Without one, every
// box is answered with its first button (OK or Yes).
DialogResponder set_dialog_responder(DialogResponder responder);

}  // namespace platform::posix
#endif
