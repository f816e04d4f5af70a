// Every list of rows of the routine table, one per family of routines.
#include "builtins/builtins.h"
#include "desktop/desktop_routines.h"
#include "engine/routines.h"
#include "routines/routine_table.h"

namespace zenprs {

RoutineList unimplemented_routine_rows();

std::vector<RoutineList> routines_of_families() {
  return {
      builtins::text_routines(),   builtins::number_routines(), builtins::date_routines(),
      builtins::system_routines(), builtins::file_routines(),   builtins::folder_routines(),
      builtins::kernel_routines(), engine::engine_routines(),   engine::variable_routines(),
      engine::movie_routines(),    desktop::desktop_routines(), desktop::stage_routines(),
      desktop::automation_routines(), unimplemented_routine_rows(),
  };
}

}  // namespace zenprs
