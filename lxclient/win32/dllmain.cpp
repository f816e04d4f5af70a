// LxClient.znx start-up and shutdown: the two bitmaps are loaded when the
// library is loaded into the process and deleted when it is unloaded.
#include <windows.h>

#include "com_link.h"
#include "library.h"

namespace {

LXSLOT load_bitmap(HINSTANCE module, const char* name) {
  return reinterpret_cast<LXSLOT>(LoadImageA(module, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

void delete_bitmap(LXSLOT& bitmap) {
  if (bitmap) DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  bitmap = 0;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  auto& lib = lxclient::library();
  if (reason == DLL_PROCESS_ATTACH) {
    lib.module = module;
    lxclient::install_com_link(lib.lookup);
    lib.small_icon = load_bitmap(module, "LxCSM");
    lib.big_icon = load_bitmap(module, "LxCBIG");
  } else if (reason == DLL_PROCESS_DETACH) {
    delete_bitmap(lib.small_icon);
    delete_bitmap(lib.big_icon);
  }
  return TRUE;
}
