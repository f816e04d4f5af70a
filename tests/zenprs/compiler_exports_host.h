// A small host for the compiler export tests: answers the compiler's
// request for the global-variable table (10100) with a table made through
// CreateParseObject, records the name requests, and registers itself as
// the interpreter's info callback of the library under test.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "zenprs.h"

namespace exports_test {

struct ExportHost {
  ExportHost();
  ~ExportHost();
  ExportHost(const ExportHost&) = delete;
  ExportHost& operator=(const ExportHost&) = delete;

  // False when the library under test gives no way to register the info
  // callback (the interpreter's exports are not in the DLL).
  bool registered = false;

  int32_t table = 0;
  std::vector<int32_t> messages;                 // compile requests, in order
  std::function<void(int32_t message)> on_request;  // run inside a request

  static void ZENCALL info_callback(int32_t movie, int32_t score, int32_t code, void* record);
  static void ZENCALL compile_callback(int32_t movie, int32_t score, int32_t message, void* record);
};

}  // namespace exports_test
