/*
 * Returns an empty list, a null pointer with a count of zero, for these five families of script
 * routines.
 */
#include "builtins/builtins.h"
#include "engine/routines.h"
namespace zenprs::builtins {
RoutineList file_routines() { return {nullptr, 0}; }
RoutineList folder_routines() { return {nullptr, 0}; }
RoutineList kernel_routines() { return {nullptr, 0}; }
}
namespace zenprs::engine {
RoutineList variable_routines() { return {nullptr, 0}; }
RoutineList movie_routines() { return {nullptr, 0}; }
}
