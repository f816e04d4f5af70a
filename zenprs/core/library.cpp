/*
 * Creates the single Library on first use and sends diagnostic text to the script target.
 */
#include "library.h"

#include "debugout.h"

namespace zenprs {

Library& library() {
  static Library instance;
  return instance;
}

void debug_out(std::string_view text) { debugout::send_debug_text(text, debugout::kScriptTarget); }

}  // namespace zenprs
