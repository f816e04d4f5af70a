// Routine families written outside the engine plug in here: each family's
// header offers a RoutineFamily, and one line below adds it. Families are
// asked before the engine's own routines.
#include "engine/routines.h"

namespace zenprs::engine {

void install_plugged_routines(RoutineRegistry& registry) {
  (void)registry;
}

}  // namespace zenprs::engine
