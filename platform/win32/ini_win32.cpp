#include <windows.h>

#include <vector>

#include "platform/ini.h"

namespace platform {

std::string read_ini_value(const char* file, const char* section, const char* key,
                           std::size_t buffer_size) {
  if (!file || !*file || !section || !key || buffer_size == 0) return std::string();
  // The profile functions look for a bare file name in the Windows folder;
  // the caller means the file it named, relative to the current folder.
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(file, MAX_PATH, full, nullptr);
  const char* path = (n > 0 && n < MAX_PATH) ? full : file;
  std::vector<char> buffer(buffer_size, '\0');
  DWORD got = GetPrivateProfileStringA(section, key, "", buffer.data(),
                                       static_cast<DWORD>(buffer_size), path);
  return std::string(buffer.data(), got < buffer_size ? got : buffer_size - 1);
}

bool write_ini_value(const char* file, const char* section, const char* key, const char* value) {
  if (!file || !*file || !section || !key) return false;
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(file, MAX_PATH, full, nullptr);
  const char* path = (n > 0 && n < MAX_PATH) ? full : file;
  return WritePrivateProfileStringA(section, key, value ? value : "", path) != 0;
}

}  // namespace platform
