/*
 * Loads DLLs and looks up their exports, answering missing names or handles with null.
 */
#include "platform/dynamic_library.h"

#include <windows.h>

namespace platform {

LibraryHandle load_library(const char* file_name) {
  if (!file_name || !*file_name) return nullptr;
  return LoadLibraryA(file_name);
}

void* find_procedure(LibraryHandle library, const char* name) {
  if (!library || !name) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void free_library(LibraryHandle library) {
  // Windows counts references, so each successful load needs one free.
  if (library) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace platform
