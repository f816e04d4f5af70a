// The interpreter's failure: every error a run can end with is one of these,
// carrying the code the host sees and the message.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zenprs::interp {

class E_RunTimeError : public std::runtime_error {
 public:
  E_RunTimeError(std::int32_t code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  std::int32_t code() const noexcept { return code_; }

 private:
  std::int32_t code_;
};

// Codes the interpreter raises with a fixed message.
enum RunErrorCode : std::int32_t {
  kErrBreak = 1000,
  kErrInvalidScoreName = 1001,
  kErrInvalidVariableIndex = 1002,
  kErrNoFunction = 1004,
  kErrFunctionNotAssigned = 1005,
  kErrIllegalProp = 1006,
  kErrInvalidCastMemberName = 1010,
  kErrInvalidParameter = 1011,
  kErrInvalidOleObject = 1012,
  kErrInvalidOleMethod = 1013,
  kErrOtherError = 1111,
  kErrIllegalScore = 2001,
};

// The fixed message of a code above ("ERROR" for any other code).
const char* run_error_message(std::int32_t code) noexcept;

[[noreturn]] void raise_run_error(RunErrorCode code);

// Failures that are not the interpreter's own (arithmetic, conversions,
// memory) end a run with code 0 and their own message.
[[noreturn]] void raise_other_error(const std::string& message);

}  // namespace zenprs::interp
