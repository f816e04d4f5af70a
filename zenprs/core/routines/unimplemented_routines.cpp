// Catalogued routines that nothing implements yet: scripts that call them
// compile, and the run ends with 1004 "No such function". Implementing one
// means moving its row into its family's list with the implementation
// added (routine_table.h). Every catalogued routine has one now; the list
// stays as the place for rows catalogued ahead of their implementation.
#include "routines/routine_table.h"

namespace zenprs {

RoutineList unimplemented_routine_rows() { return RoutineList{nullptr, 0}; }

}  // namespace zenprs
