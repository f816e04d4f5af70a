/*
 * Holds one process-wide OS version, set or withdrawn by set_os_version() and copied out by
 * read_os_version(), which fails while none is set; one mutex guards both.
 */
#include <mutex>

#include "platform/posix_os_version.h"

namespace platform {
namespace {
std::mutex version_lock;
bool version_set = false;
OsVersion version;
}  // namespace

namespace posix {

void set_os_version(const OsVersion* v) {
  std::lock_guard<std::mutex> hold(version_lock);
  version_set = v != nullptr;
  if (v) version = *v;
}

}  // namespace posix

bool read_os_version(OsVersion& out) {
  std::lock_guard<std::mutex> hold(version_lock);
  if (!version_set) return false;
  out = version;
  return true;
}

}  // namespace platform
