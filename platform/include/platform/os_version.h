// Which Windows this is, as the system reports it.
#pragma once
#include <cstdint>

namespace platform {

struct OsVersion {
  std::uint32_t platform_id = 0;  // 1: the Windows 9x line, 2: the NT line
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
};

// False when the version cannot be read.
bool read_os_version(OsVersion& out);

}  // namespace platform
