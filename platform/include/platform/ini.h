// Reading one value of a Windows INI file, by the rules of the system's
// profile functions: section and key names compared without regard to
// letter case, the first matching section and key win, surrounding blanks
// and one pair of matching quotes dropped, and the value cut to fit a
// buffer of buffer_size bytes (at most buffer_size - 1 characters).
#pragma once
#include <cstddef>
#include <string>

namespace platform {

// Empty when the file, section or key is missing or the value is empty.
std::string read_ini_value(const char* file, const char* section, const char* key,
                           std::size_t buffer_size);

}  // namespace platform

namespace platform {

// Writes one value the way the profile functions do: the section and key
// are made when missing, an existing key's value is replaced, the file is
// created when there is none. False when the file cannot be written.
bool write_ini_value(const char* file, const char* section, const char* key, const char* value);

}  // namespace platform
