// The choices behind `dialog` and `getplatform`, apart from the system calls.
#pragma once
#include <cstdint>

#include "platform/dialog.h"
#include "platform/os_version.h"

namespace zenprs::builtins {

// Buttons: 1 OK, 2 OK and Cancel, 3 Yes and No, 4 Yes, No and Cancel; any
// other code OK.
platform::DialogButtons dialog_buttons(std::int32_t code);

// DialogType: 0 warning, 1 error, 2 information, 3 confirmation; 4 and any
// other code no icon.
platform::DialogIcon dialog_icon(std::int32_t code);

// `getplatform`: 1 Windows 95, 2 Windows 98 (a 9x minor version other than
// 0), 4 Windows NT 4, 5 NT major version 5; 0 otherwise or when unknown.
std::int32_t platform_code(bool known, const platform::OsVersion& version);

}  // namespace zenprs::builtins
