// No automation servers on posix.
#include "platform/automation.h"

namespace platform {

bool automation_object(const std::string&, bool, VARIANT&, std::string& message) {
  message = "Not available on this platform";
  return false;
}

}  // namespace platform
