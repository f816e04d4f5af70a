/*
 * Compares configurations field by field and names without regard to case.
 */
#include "display/display_config.h"

#include "display/entry_list.h"

namespace zenkrn::display {

bool same_configuration(const TDisplayConfig& a, const TDisplayConfig& b) {
  return a.mode == b.mode && a.stage_x == b.stage_x && a.stage_y == b.stage_y && a.width == b.width &&
         a.height == b.height && a.bits_per_pixel == b.bits_per_pixel && a.window == b.window &&
         a.reserved == b.reserved && a.back_buffers == b.back_buffers;
}

// Null is replaced before the conversion to string_view, which must not be built from a null
// pointer.
bool same_name(const char* a, const char* b) { return equal_ignoring_case(a ? a : "", b ? b : ""); }

}  // namespace zenkrn::display
