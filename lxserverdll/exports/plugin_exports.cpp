/*
 * Wraps plug-in dispatch for C callers and catches what it throws, since exceptions must not cross
 * the C boundary. HandleApp leaves an answer in the library state, and GetInfo and GetWord lend
 * pointers into it.
 */
#include "library.h"
#include "lxserverdll.h"

using lxserverdll::library;
namespace plugins = lxserverdll::plugins;

int32_t ZENCALL AddPlugIns(void) {
  try {
    auto& lib = library();
    if (!lib.plugin_environment) return 0;  // nothing to read the list from
    return plugins::add_plugins(lib.plugins, *lib.plugin_environment);
  } catch (...) {
    return plugins::kUnspecifiedFailure;
  }
}

void ZENCALL RemovePlugIns(void) {
  try {
    auto& lib = library();
    // The environment may be null here; the list is released either way.
    plugins::remove_plugins(lib.plugins, lib.plugin_environment);
  } catch (...) {
  }
}

uint8_t ZENCALL HandleApp(uint32_t window, int32_t kind, int32_t x, int32_t y, uint8_t changed) {
  try {
    auto& lib = library();
    return plugins::handle_app(lib.plugins, window, kind, x, y, changed != 0,
                               [](std::string_view info) { lxserverdll::debug_out(info); })
               ? 1
               : 0;
  } catch (...) {
    return 0;
  }
}

// The library keeps ownership of the text, which is empty until a plug-in has answered.
const char* ZENCALL GetInfo(void) { return library().plugins.texts.info.c_str(); }

const char* ZENCALL GetWord(void) { return library().plugins.texts.word.c_str(); }
