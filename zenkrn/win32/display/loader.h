// Bitmap loading from an archive base, shared by the LoadLeadBitmapBase
// export, the bitmap store and the reload of lost surfaces.
#pragma once

#include <cstdint>

#include "zenkrn.h"

namespace zenkrn::display {

// 1 loaded (params.bitmap and params.palette then belong to the caller),
// else the failure code LoadLeadBitmapBase answers.
int32_t load_bitmap(const char* item, const char* base, TBitmapLoadParams& params);

// Deletes the GDI objects a load left in params and clears the fields.
void delete_loaded(TBitmapLoadParams& params);

}  // namespace zenkrn::display
