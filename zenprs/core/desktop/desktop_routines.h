// The routine families that work on the desktop: other windows, messages,
// keyboard, pointer and programs; the stage window and the display;
// automation objects by name.
#pragma once
#include <cstdint>

#include "routines/routine_table.h"

namespace zenprs::desktop {

RoutineList desktop_routines();
RoutineList stage_routines();
// createoleobject and getactiveoleobject.
RoutineList automation_routines();

// showstagewindow's states as show commands; -1 for a state it ignores.
constexpr std::int32_t kHide = 0;
std::int32_t show_command_of_state(std::int32_t state);

}  // namespace zenprs::desktop
