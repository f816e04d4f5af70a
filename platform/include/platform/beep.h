// The short system alert sound.
#pragma once

namespace platform {

void system_beep();

}  // namespace platform
