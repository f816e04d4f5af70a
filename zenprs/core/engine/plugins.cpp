// Routine families written outside the engine plug in here: each family
// offers a finder by number and a caller, and one entry below adds it.
// Families are asked before the engine's own routines.
#include "builtins/builtins.h"
#include "engine/interpreter.h"
#include "engine/routines.h"
#include "library.h"

namespace zenprs::engine {
namespace {

// Strings, numbers, dates, the dialog, the platform query, debugprint.
const void* find_builtin(std::int32_t number, bool statement) {
  return statement ? builtins::find_statement(number) : builtins::find_function(number);
}

void call_builtin(const void* routine, TInterpret& in, const TValue* args, std::size_t count,
                  TValue& result) {
  builtins::call_routine(*static_cast<const builtins::RoutineRow*>(routine), in.library().builtins,
                         args, count, result);
}

}  // namespace

void install_plugged_routines(RoutineRegistry& registry) {
  registry.add_family(RoutineFamily{&find_builtin, &call_builtin});
}

}  // namespace zenprs::engine
