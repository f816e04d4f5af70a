// Automation objects by programmatic identifier ("Word.Application").
#pragma once
#include <string>

#include "platform/variant.h"

namespace platform {

// Creates a new object of that class, or with `running` attaches to the
// one registered as active. On success `out` holds its dispatch interface
// (VT_DISPATCH, one reference) and the result is true; otherwise `out` is
// left alone and `message` is the system's text for the failure.
bool automation_object(const std::string& prog_id, bool running, VARIANT& out, std::string& message);

}  // namespace platform
