// Values crossing to and from the host and automation objects as VARIANTs,
// and the parameter-stack entry points behind the value exports.
#pragma once
#include <cstdint>

#include "interp/interp_state.h"
#include "interp/value.h"
#include "platform/variant.h"

namespace zenprs::interp {

// The host's own 8-bit string variant: the payload is a pointer to
// zero-terminated text.
constexpr VARTYPE kVarString8 = 0x100;

// A pushed parameter: 32-bit integer and byte become Integer, double Real,
// wide string String (narrowed; with `keep_wide` the VARIANT is also copied
// into `variant`). Any other type converts nothing and answers false.
bool pushed_variant_to_value(const VARIANT& v, bool keep_wide, TValue& out);

// A popped parameter: Integer, Object and OleObject become a 32-bit integer
// (number truncated), Real a double, Char and String a wide string;
// WideString and Empty leave `out` as it was. What `out` held is released.
void value_to_popped_variant(const TValue& value, VARIANT& out) noexcept;

// The write-back of a by-reference parameter: as a popped value, except
// that Object and OleObject write nothing either.
void write_back(const TValue& value, VARIANT& out) noexcept;

// A VARIANT read from the host or an automation object: 16- and 32-bit
// integers, booleans and bytes become Integer; single and double Real; wide
// and 8-bit strings String; an object or a variant OleObject (a copy); empty
// Empty. Any other type leaves `result` as it was and answers false.
bool variant_to_value(const VARIANT& v, TValue& result);

// The value exports: a parameter pushed for the movie's next run (`ref`
// null: by value, a wide string also kept as a VARIANT; otherwise the
// caller's VARIANT of a by-reference parameter), and the newest one
// popped (the 32-bit integer 0 when there is none). A VARIANT of the wrong
// type is dropped with a debug message; a movie without an interpret object
// has an empty stack.
void push_host_value(const InterpreterState& state, std::int32_t movie, const VARIANT& value,
                     VARIANT* ref);
void pop_host_value(const InterpreterState& state, std::int32_t movie, VARIANT& out);

}  // namespace zenprs::interp
