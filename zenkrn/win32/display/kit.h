// The imaging kit as the kernel found it: which set was loaded and its
// procedures bound by name.
#pragma once

#include <windows.h>

#include "display/display_state.h"
#include "display/kit_contract.h"

namespace zenkrn::display {

struct Kit {
  int selection = 0;  // 2 version 10, 1 version 7
  HMODULE modules[3] = {};
  kit::DefaultDithering default_dithering = nullptr;
  kit::LoadFileOffset load_file_offset = nullptr;
  kit::ColorResBitmap color_res = nullptr;
  kit::CopyBitmapRect copy_rect = nullptr;
  kit::FreeBitmap free_bitmap = nullptr;
  kit::SizeBitmap10 size10 = nullptr;
  kit::SizeBitmap7 size7 = nullptr;
  kit::ResampleBitmap resample = nullptr;
  kit::DupPalette dup_palette = nullptr;
  kit::ChangeToDDB change_to_ddb = nullptr;
};

// The kit of this library, looked for on the first call: the version-10 set,
// else the version-7 set; null when neither loads (the built-in loader).
Kit* loaded_kit(DisplayState& state);

// Frees the kit's modules (at library unload).
void free_kit(DisplayState& state);

}  // namespace zenkrn::display
