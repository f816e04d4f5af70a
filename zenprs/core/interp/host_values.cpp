/*
 * Converts between TValue and VARIANT in both directions and builds the host's push and pop of
 * parameters on top of that. Incoming types are picked by `vt`, and an unsupported one is reported
 * as false with the target untouched. Outgoing values go through three small setters that release
 * the old content of the VARIANT before writing. Push and pop ask for the movie's interpret object
 * at each call and work on its parameter stack.
 */
#include "interp/host_values.h"

#include <cstring>

#include "interp/interpret_object.h"
#include "library.h"

namespace zenprs::interp {
namespace {

// Clearing first frees a string or interface that `out` still holds, so `out` must be an
// initialised VARIANT on entry. The same holds for the two setters below.
void set_int32(VARIANT& out, std::int32_t n) noexcept {
  platform::variant_clear(&out);
  platform::variant_init(&out);
  out.vt = VT_I4;
  out.lVal = n;
}

void set_double(VARIANT& out, double d) noexcept {
  platform::variant_clear(&out);
  platform::variant_init(&out);
  out.vt = VT_R8;
  out.dblVal = d;
}

void set_wide(VARIANT& out, const Text& text) noexcept {
  platform::variant_clear(&out);
  platform::variant_init(&out);
  out.vt = VT_BSTR;
  // The new wide string belongs to whoever holds `out`. If it cannot be allocated the pointer
  // stays null, which reads as an empty string, as nothing can be thrown from here.
  out.bstrVal = widen_to_bstr(text.view());
}

}  // namespace

bool pushed_variant_to_value(const VARIANT& v, bool keep_wide, TValue& out) {
  switch (v.vt) {
    case VT_I4:
      out.kind = ValueKind::Integer;
      out.number = v.lVal;
      return true;
    case VT_UI1:
      out.kind = ValueKind::Integer;
      out.number = v.bVal;
      return true;
    case VT_R8:
      out.kind = ValueKind::Real;
      out.number = v.dblVal;
      return true;
    case VT_BSTR:
      out.kind = ValueKind::String;
      out.text = narrow_bstr(v.bstrVal);
      // The kind stays String even with the VARIANT kept: the narrowed text is the value, and the
      // copy preserves the wide original beside it.
      if (keep_wide) out.variant.assign(v);
      return true;
    default:
      return false;
  }
}

void value_to_popped_variant(const TValue& value, VARIANT& out) noexcept {
  switch (value.kind) {
    case ValueKind::Integer:
    case ValueKind::Object:
    case ValueKind::OleObject: set_int32(out, truncate_to_int32(value.number)); break;
    case ValueKind::Real: set_double(out, value.number); break;
    case ValueKind::Char:
    case ValueKind::String: set_wide(out, value.text); break;
    default: break;
  }
}

void write_back(const TValue& value, VARIANT& out) noexcept {
  switch (value.kind) {
    case ValueKind::Integer: set_int32(out, truncate_to_int32(value.number)); break;
    case ValueKind::Real: set_double(out, value.number); break;
    case ValueKind::Char:
    case ValueKind::String: set_wide(out, value.text); break;
    default: break;
  }
}

bool variant_to_value(const VARIANT& v, TValue& result) {
  switch (v.vt) {
    case VT_I2: result.kind = ValueKind::Integer; result.number = v.iVal; return true;
    case VT_I4: result.kind = ValueKind::Integer; result.number = v.lVal; return true;
    // An automation true is -1, not 1, so it arrives as the Integer -1.
    case VT_BOOL: result.kind = ValueKind::Integer; result.number = v.boolVal; return true;
    case VT_UI1: result.kind = ValueKind::Integer; result.number = v.bVal; return true;
    case VT_R4: result.kind = ValueKind::Real; result.number = v.fltVal; return true;
    case VT_R8: result.kind = ValueKind::Real; result.number = v.dblVal; return true;
    case VT_BSTR:
      result.kind = ValueKind::String;
      result.text = narrow_bstr(v.bstrVal);
      return true;
    case kVarString8: {
      const char* text = static_cast<const char*>(v.byref);
      result.kind = ValueKind::String;
      // A null pointer is read as empty text, because strlen needs a real string.
      result.text.assign(text ? std::string_view(text, std::strlen(text)) : std::string_view());
      return true;
    }
    case VT_DISPATCH:
    case VT_VARIANT:
      // The whole VARIANT is copied, not just the interface pointer. The kind is set only after
      // the copy is made.
      result.variant.assign(v);
      result.kind = ValueKind::OleObject;
      return true;
    case VT_EMPTY: result.kind = ValueKind::Empty; return true;
    default: return false;
  }
}

void push_host_value(const InterpreterState& state, std::int32_t movie, const VARIANT& value,
                     VARIANT* ref) {
  TValue v;
  if (!pushed_variant_to_value(value, ref == nullptr, v)) {
    debug_out("ERROR in parser, wrong Push-type!");
    return;
  }
  // The value itself is a copy, but `ref` remembers the caller's VARIANT so that
  // write_back_and_release can store the final value there. That VARIANT has to stay valid until
  // then.
  v.ref = ref;
  if (TInterpretObject* object = interpret_object_for(state, movie))
    push_value(*object, std::move(v));
}

void pop_host_value(const InterpreterState& state, std::int32_t movie, VARIANT& out) {
  TValue v;
  TInterpretObject* object = interpret_object_for(state, movie);
  // The entry leaves the stack even when its kind converts to nothing; `out` then keeps its old
  // content, and the 0 is written only when nothing could be popped.
  if (object && pop_value(*object, v))
    value_to_popped_variant(v, out);
  else
    set_int32(out, 0);
}

}  // namespace zenprs::interp
