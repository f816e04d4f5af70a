/*
 * Runs the work and records what it throws in the caller's Caught, returning normally; when
 * nothing is thrown, Caught stays as it was.
 */
#include <cstdio>
#include <exception>

#include "guarded_call_cpp.h"

namespace platform {

void call_catching_cpp(void* call) {
  auto* c = static_cast<CppCall*>(call);
  try {
    c->work(c->context);
  } catch (const std::exception& e) {
    c->caught->any = true;
    std::snprintf(c->caught->what, sizeof c->caught->what, "%s", e.what());
  } catch (...) {
    c->caught->any = true;
    std::snprintf(c->caught->what, sizeof c->caught->what, "%s", "unknown exception");
  }
}

}  // namespace platform
