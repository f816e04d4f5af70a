// libFuzzer target: every input is a valid script (see script_gen.h), run
// on the reference walk and on the decoded form; any difference a host
// could see traps.
#include <cstdio>

#include "engine_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  enginepaths::Comparison c = enginepaths::compare_paths(data, size);
  if (!c.same) {
    std::fprintf(stderr, "script:\n%s\n--- walk:\n%s--- decoded:\n%s", c.script.c_str(), c.walk.c_str(),
                 c.decoded.c_str());
    __builtin_trap();
  }
  return 0;
}
