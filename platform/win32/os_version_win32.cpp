/*
 * Reads the Windows platform id and version numbers; a failed query returns false and leaves out
 * untouched.
 */
#include <windows.h>

#include "platform/os_version.h"

namespace platform {

bool read_os_version(OsVersion& out) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return false;
  out.platform_id = info.dwPlatformId;
  out.major = info.dwMajorVersion;
  out.minor = info.dwMinorVersion;
  return true;
}

}  // namespace platform
