#include "platform/beep.h"

namespace platform {

// No sound device is assumed natively.
void system_beep() {}

}  // namespace platform
