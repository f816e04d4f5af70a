// Automation objects created or attached to by programmatic identifier;
// a failure ends the run with code 0 and the system's message.
#include "desktop/desktop_args.h"
#include "desktop/desktop_routines.h"
#include "interp/run_time_error.h"
#include "platform/automation.h"

namespace zenprs::desktop {
namespace {

template <bool Running>
void ole_object(TInterpret&, Args a, std::size_t n, TValue& r) {
  const std::string prog_id = text_arg(a, n, 0);
  platform::Variant object;
  std::string message;
  if (!platform::automation_object(prog_id, Running, object.get(), message)) interp::raise_other_error(message);
  r.kind = interp::ValueKind::OleObject;
  r.variant = std::move(object);
}

using namespace rows;

constexpr Routine kRows[] = {
    own(184, "createoleobject", "(ClassName : String) : OLEObject", "s", L, "CreateOLEObject-function")
        .runs(&ole_object<false>),
    own(196, "getactiveoleobject", "(ClassName : String) : OLEObject", "s", L, "GetActiveOLEObject-function")
        .runs(&ole_object<true>),
};

}  // namespace

RoutineList automation_routines() { return list_of(kRows); }

}  // namespace zenprs::desktop
