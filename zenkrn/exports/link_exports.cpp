// Interpreter link exports: thin doors onto the library's link.
#include "library.h"
#include "zenkrn.h"

namespace {

// Every export goes through the one link held by the library, so what LinkToInterPretter binds is
// what the later calls use.
zenkrn::link::InterpreterLink& link() { return zenkrn::library().interpreter; }

}  // namespace

extern "C" {

int32_t ZENCALL LinkToInterPretter(const char* file_name, const char* execute_name) {
  try {
    return link().link(file_name, execute_name);
  } catch (...) {
    return zenkrn::link::kNotLoaded;
  }
}

int32_t ZENCALL KernelInterpret(intptr_t value) {
  try {
    return link().interpret(value);
  } catch (...) {
    // Also the answer when no procedure is bound, so the host cannot tell a failure from the
    // interpreter's own 0.
    return 0;
  }
}

uint8_t ZENCALL KernelIsInterPretting(intptr_t value) {
  try {
    return link().is_interpreting(value);
  } catch (...) {
    return 0;
  }
}

uint8_t ZENCALL KernelChangeCodeOwner(intptr_t code, intptr_t owner, intptr_t old_owner) {
  try {
    return link().change_code_owner(code, owner, old_owner);
  } catch (...) {
    return 0;
  }
}

void ZENCALL UnLink(void) {
  try {
    link().unlink();
  } catch (...) {
  }
}

}  // extern "C"
