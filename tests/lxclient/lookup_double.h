// A double of the lookup link: client objects that record what a lookup
// client cast asks of them, and a broadcast that records its texts. It
// goes into the test program's library (casts made with
// CastHost::make_local_client use it).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "client/lookup_link.h"

namespace cast_test {

struct LookupRecord {
  int created = 0;
  int registered = 0;
  int unregistered = 0;
  int alive = 0;  // client objects not yet released
  std::int32_t owner = 0;
  std::int32_t callback = 0;
  std::string client_info;
  std::vector<std::string> broadcasts;
  bool fail_register = false;
  bool fail_unregister = false;
  bool refuse_create = false;
};

// Installs itself into lxclient::library().lookup; takes it out again.
class LookupDouble {
 public:
  LookupDouble();
  ~LookupDouble();
  LookupDouble(const LookupDouble&) = delete;
  LookupDouble& operator=(const LookupDouble&) = delete;

  LookupRecord record;
};

}  // namespace cast_test
