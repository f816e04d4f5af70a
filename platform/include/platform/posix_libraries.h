// The posix backend's table of loadable "libraries": named sets of
// procedures registered in-process, so code that binds procedures by name at
// run time runs natively. Names match without regard to case, as file names
// do on Windows. Only the posix build has it.
#pragma once
#ifndef _WIN32
#include <map>
#include <string>

namespace platform::posix {

void register_library(const std::string& file_name, std::map<std::string, void*> procedures);
void unregister_library(const std::string& file_name);
// How many loads of the library are not yet matched by a free.
int library_load_count(const std::string& file_name);

}  // namespace platform::posix
#endif
