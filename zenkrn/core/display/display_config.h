// When a display has to be rebuilt: DDResize touches nothing when the host
// hands it the configuration and name it already has.
#pragma once

#include "zenkrn.h"

namespace zenkrn::display {

// All nine fields equal.
bool same_configuration(const TDisplayConfig& a, const TDisplayConfig& b);
// Letter case ignored; a missing name equals the empty one.
bool same_name(const char* a, const char* b);

}  // namespace zenkrn::display
