// The VARIANTs the engine hands out: to the debugger (watch results,
// variable changes, GetValue) and to the host (property values).
#pragma once
#include <cstdint>

#include "interp/value.h"
#include "platform/variant.h"

namespace zenprs::engine {

struct EngineState;
using interp::TValue;

// A variant the engine made; it frees what it owns (interface or wide
// string copies) and nothing else: an 8-bit string variant only points at
// text that someone else keeps alive.
class OutVariant {
 public:
  OutVariant() noexcept { platform::variant_init(&v_); }
  ~OutVariant() { release(); }
  OutVariant(const OutVariant&) = delete;
  OutVariant& operator=(const OutVariant&) = delete;

  VARIANT& get() noexcept { return v_; }
  // Clears, then points at 8-bit text (type 0x100; not owned).
  void set_text8(const char* text) noexcept;
  void set_double(double d) noexcept;
  void set_int32(std::int32_t n) noexcept;
  // A copy of `src` that this object owns.
  void set_copy(const VARIANT& src);
  // Takes a wide string this object then owns (null reads as "").
  void set_bstr(BSTR s) noexcept;
  void release() noexcept;

 private:
  VARIANT v_;
  bool owned_ = false;
};

// The value a variable-changed callback receives: a double for Integer,
// Real and Object values, the 8-bit text (type 0x100) otherwise. Points at
// value.text, which must outlive the call.
void changed_variant(const TValue& value, OutVariant& out);

// A watch result: Integer, Real and Object as a double, Char and String as
// 8-bit text, OleObject and WideString as a copy, Empty as empty.
void watch_variant(const TValue& value, OutVariant& out);

// GetValue's answer written into the host's variant (cleared first):
// Integer, Real and Object as a double; Char and String as 8-bit text kept
// in the engine state until the next GetValue; OleObject and WideString as
// a copy of the variant; Empty leaves the host's variant as it was.
void store_debugger_value(EngineState& state, const TValue& value, VARIANT& out);

// A value for `setprop` (and the automation property put): Integer and
// Object as a 32-bit integer (truncated), Real as a double, Char as 8-bit
// text of its first character (pointing into `char_buffer`), String as a
// wide string, OleObject and WideString as a copy of their variant. False
// for any other kind (nothing to send).
bool property_variant(const TValue& value, OutVariant& out, char (&char_buffer)[2]);

}  // namespace zenprs::engine
