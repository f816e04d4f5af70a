// Finding and binding the imaging kit. The search runs on the first load
// rather than in the library's load notification, where loading further
// libraries under the loader lock is unsafe.
#include "kit.h"

#include <memory>

namespace zenkrn::display {
namespace {

template <class F>
void bind(HMODULE module, const char* name, F& out) {
  out = module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// Loads the modules in order; the first failure stops and frees the rest.
bool load_modules(Kit& kit, const char* const* names, int count, bool altered_first) {
  for (int i = 0; i < count; ++i) {
    kit.modules[i] = altered_first && i == 0 ? LoadLibraryExA(names[i], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                                             : LoadLibraryA(names[i]);
    if (!kit.modules[i]) {
      for (HMODULE& m : kit.modules)
        if (m) FreeLibrary(m), m = nullptr;
      return false;
    }
  }
  return true;
}

void bind_all(Kit& kit, HMODULE kernel, HMODULE file, HMODULE display) {
  bind(kernel, "L_DefaultDithering", kit.default_dithering);
  bind(kernel, "L_ColorResBitmap", kit.color_res);
  bind(kernel, "L_CopyBitmapRect", kit.copy_rect);
  bind(kernel, "L_FreeBitmap", kit.free_bitmap);
  bind(kernel, "L_DupPalette", kit.dup_palette);
  bind(kernel, "L_ResampleBitmap", kit.resample);
  if (kit.selection == 2) {
    bind(kernel, "L_SizeBitmap", kit.size10);
  } else {
    bind(kernel, "L_SizeBitmap", kit.size7);
  }
  bind(file, "L_LoadFileOffset", kit.load_file_offset);
  bind(display, "L_ChangeToDDB", kit.change_to_ddb);
}

// A set counts only when every procedure the loader calls is there.
bool complete(const Kit& k) {
  return k.default_dithering && k.color_res && k.copy_rect && k.free_bitmap && k.dup_palette && k.resample &&
         (k.size10 || k.size7) && k.load_file_offset && k.change_to_ddb;
}

std::unique_ptr<Kit> find_kit() {
  static const char* const v10[] = {"LTKRN10N.DLL", "LTFIL10N.DLL", "LTDIS10N.DLL"};
  static const char* const v7[] = {"LTKRN70N.DLL", "LTFIL70N.DLL"};
  auto kit = std::make_unique<Kit>();
  if (load_modules(*kit, v10, 3, false)) {
    kit->selection = 2;
    bind_all(*kit, kit->modules[0], kit->modules[1], kit->modules[2]);
  } else if (load_modules(*kit, v7, 2, true)) {
    kit->selection = 1;
    bind_all(*kit, kit->modules[0], kit->modules[1], kit->modules[0]);
  } else {
    return nullptr;
  }
  if (!complete(*kit)) {
    for (HMODULE m : kit->modules)
      if (m) FreeLibrary(m);
    return nullptr;
  }
  return kit;
}

}  // namespace

Kit* loaded_kit(DisplayState& state) {
  if (!state.kit_searched) {
    state.kit_searched = true;
    state.kit = find_kit().release();
  }
  return state.kit;
}

void free_kit(DisplayState& state) {
  if (!state.kit) return;
  for (HMODULE m : state.kit->modules)
    if (m) FreeLibrary(m);
  delete state.kit;
  state.kit = nullptr;
}

}  // namespace zenkrn::display
