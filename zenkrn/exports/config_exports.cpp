// Configuration and search path exports.
#include "base/config.h"
#include "library.h"
#include "zenkrn.h"

using namespace zenkrn;

extern "C" {

int32_t ZENCALL ReadINIFile(const char* file_name) {
  try {
    return base::read_ini_file(library().bases, file_name);
  } catch (...) {
    // An exception gives the same 0 as a file in which no key was found.
    return 0;
  }
}

const char* ZENCALL GetINIFile(void) { return base::get_ini_file(library().bases.config); }

const char* ZENCALL GetBaseName(int32_t number) { return base::get_base_name(library().bases.config, number); }

int32_t ZENCALL FindPath(const char* file_name, char* buffer) {
  try {
    return base::find_path(library().bases.config, file_name, buffer) ? 1 : 0;
  } catch (...) {
    // A search that throws looks like a file not found, so the host should use buffer only after a
    // non-zero result.
    return 0;
  }
}

}  // extern "C"
