// The bitmap store's operations that the frame presentation also uses.
#pragma once

#include "zenkrn.h"

namespace zenkrn::display {

// After a lost primary or back surface: restores the primary and reloads
// every entry whose surface was lost and that came from the display's base.
void reload_lost_surfaces(TZenDDraw* display);

// Before drawing or presenting: when the primary or the back surface was
// lost, restores both (the back surface only when windowed) and reloads the
// lost bitmaps. Answers DDERR_SURFACELOST then, else 0.
int32_t check_lost_surfaces(TZenDDraw* display);

}  // namespace zenkrn::display
