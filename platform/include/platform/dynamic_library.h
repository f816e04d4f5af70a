// Loading a library at run time and finding its procedures by name.
#pragma once

namespace platform {

using LibraryHandle = void*;  // nullptr: none

// Loads the library by file name in the system's search order; nullptr
// when it cannot be loaded.
LibraryHandle load_library(const char* file_name);
// The procedure exported under that name, or nullptr.
void* find_procedure(LibraryHandle library, const char* name);
void free_library(LibraryHandle library);

}  // namespace platform
