// The routine families that need the running interpreter: their rows of the
// routine table (routines/routine_table.h). The engine finds every routine
// through that table (TInterpret::call_routine).
#pragma once
#include "routines/routine_table.h"

namespace zenprs::engine {

// break, raise, keep-alias, setscorehandle and the routines that are
// nothing but a call to the host.
RoutineList engine_routines();
// readfile and lineinput, which store into a script variable.
RoutineList variable_routines();
// The movie's locations, its base's index and items, asltodir.
RoutineList movie_routines();

}  // namespace zenprs::engine
