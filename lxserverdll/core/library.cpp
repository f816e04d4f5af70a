/*
 * Creates the module's shared state on the first library() call and sends diagnostic text to the
 * debug channel.
 */
#include "library.h"

#include "debugout.h"

namespace lxserverdll {

Library& library() {
  static Library instance;
  return instance;
}

void debug_out(std::string_view text) { debugout::send_debug_text(text, debugout::kKernelTarget); }

}  // namespace lxserverdll
