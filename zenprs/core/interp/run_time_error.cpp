/*
 * Turns failures into E_RunTimeError exceptions. raise_run_error pairs a code with its fixed
 * message, while raise_other_error sends the caller's own text under code 0. Both always throw, so
 * callers can use them as guards and carry on below without a return.
 */
#include "interp/run_time_error.h"

namespace zenprs::interp {

// The results are string literals, so the pointers stay valid and nothing is allocated.
const char* run_error_message(std::int32_t code) noexcept {
  switch (code) {
    case kErrBreak: return "Break";
    case kErrInvalidScoreName: return "Invalid scorename";
    case kErrInvalidVariableIndex: return "Invalid variable index";
    case kErrNoFunction: return "No such function";
    case kErrFunctionNotAssigned: return "Function not assigned";
    case kErrIllegalProp: return "Invalid property";
    case kErrInvalidCastMemberName: return "Invalid CastMember name";
    case kErrInvalidParameter: return "Invalid or missing parameter";
    case kErrInvalidOleObject: return "Invalid OLE object";
    case kErrInvalidOleMethod: return "Invalid method";
    case kErrOtherError: return "Error";
    case kErrIllegalScore: return "Invalid score";
    default: return "ERROR";
  }
}

void raise_run_error(RunErrorCode code) { throw E_RunTimeError(code, run_error_message(code)); }

void raise_other_error(const std::string& message) { throw E_RunTimeError(0, message); }

}  // namespace zenprs::interp
