// Running a code object for the host: the work behind Interpret, and the
// debugger's questions about the run that is current.
#pragma once
#include <cstdint>

#include "code/code.h"
#include "platform/variant.h"

namespace zenprs {
struct Library;
}

namespace zenprs::engine {

// The record a host passes to Interpret (five 32-bit fields in the 32-bit
// library).
struct InterpretRequest {
  CodeObject* code;         // null: nothing to do
  std::int32_t reset;       // non-zero: fresh globals for the movie
  std::int32_t movie;
  std::int32_t score;
  std::int32_t result_code; // out: the error code of a failed run
};

// Runs the request's code object (compiling it first when compile on
// demand asks for it). 1 on success (and for "Break"), 100 on failure.
// Never throws.
std::int32_t interpret(Library& lib, InterpretRequest& request) noexcept;

// GetValue: the value of the term at `position` in the current run.
bool get_value(Library& lib, std::int32_t& position, VARIANT& value) noexcept;

// _InitInterpret's reset of callbacks, current run and last error.
void init_interpret(Library& lib) noexcept;

}  // namespace zenprs::engine
