/*
 * Plays the default system sound without waiting for it.
 */
#include <windows.h>

#include "platform/beep.h"

namespace platform {

void system_beep() { MessageBeep(0); }

}  // namespace platform
