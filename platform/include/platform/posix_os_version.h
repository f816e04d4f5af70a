// The posix backend has no Windows version; callers (tests) can set one.
#pragma once
#ifndef _WIN32
#include "platform/os_version.h"

namespace platform::posix {

// Null (the default) makes read_os_version fail.
void set_os_version(const OsVersion* version);

}  // namespace platform::posix
#endif
