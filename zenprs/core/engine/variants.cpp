/*
 * Turns interpreter values into VARIANTs for the debugger and the host, choosing the types
 * separately for each receiver. Three of the converters fill an OutVariant, whose setters first
 * release what it held and then note whether the new content must be freed. The GetValue converter
 * writes straight into the caller's VARIANT instead and keeps its text in the engine state. 8-bit
 * text goes out as a borrowed pointer, so its owner must outlive the receiver's use of it.
 */
#include "engine/variants.h"

#include <new>

#include "engine/engine_state.h"
#include "interp/host_values.h"

namespace zenprs::engine {

using interp::ValueKind;

void OutVariant::release() noexcept {
  // Only owned content is cleared, because borrowed text belongs to someone else. The init that
  // follows leaves an empty variant, so a second release, such as the destructor's, does nothing.
  if (owned_) platform::variant_clear(&v_);
  platform::variant_init(&v_);
  owned_ = false;
}

void OutVariant::set_text8(const char* text) noexcept {
  release();
  v_.vt = interp::kVarString8;
  v_.byref = const_cast<char*>(text);
}

void OutVariant::set_double(double d) noexcept {
  release();
  v_.vt = VT_R8;
  v_.dblVal = d;
}

void OutVariant::set_int32(std::int32_t n) noexcept {
  release();
  v_.vt = VT_I4;
  v_.lVal = n;
}

void OutVariant::set_copy(const VARIANT& src) {
  release();
  if (platform::variant_copy(&v_, &src) != S_OK) {
    platform::variant_init(&v_);
    // A failed copy leaves an empty, unowned variant. It is raised as an error only for strings
    // and interfaces; for other types the receiver just gets the empty variant.
    if (src.vt == VT_BSTR || src.vt == VT_DISPATCH || src.vt == VT_UNKNOWN) throw std::bad_alloc();
    return;
  }
  owned_ = true;
}

void OutVariant::set_bstr(BSTR s) noexcept {
  release();
  v_.vt = VT_BSTR;
  v_.bstrVal = s;
  owned_ = true;
}

void changed_variant(const TValue& value, OutVariant& out) {
  switch (value.kind) {
    case ValueKind::Integer:
    case ValueKind::Real:
    case ValueKind::Object: out.set_double(value.number); break;
    default: out.set_text8(value.text.c_str()); break;
  }
}

void watch_variant(const TValue& value, OutVariant& out) {
  switch (value.kind) {
    case ValueKind::Integer:
    case ValueKind::Real:
    case ValueKind::Object: out.set_double(value.number); break;
    case ValueKind::Char:
    case ValueKind::String: out.set_text8(value.text.c_str()); break;
    case ValueKind::OleObject:
    case ValueKind::WideString: out.set_copy(value.variant.get()); break;
    default: out.release(); break;
  }
}

void store_debugger_value(EngineState& state, const TValue& value, VARIANT& out) {
  switch (value.kind) {
    case ValueKind::Integer:
    case ValueKind::Real:
    case ValueKind::Object:
      platform::variant_clear(&out);
      platform::variant_init(&out);
      out.vt = VT_R8;
      out.dblVal = value.number;
      break;
    case ValueKind::Char:
    case ValueKind::String:
      // The text is copied into the engine state first and the pointer taken from that copy, since
      // `value` may be gone once this returns and the assignment may move the buffer.
      state.value_text = value.text;
      platform::variant_clear(&out);
      platform::variant_init(&out);
      out.vt = interp::kVarString8;
      out.byref = const_cast<char*>(state.value_text.c_str());
      break;
    case ValueKind::OleObject:
    case ValueKind::WideString:
      platform::variant_copy(&out, &value.variant.get());
      break;
    default: break;
  }
}

bool property_variant(const TValue& value, OutVariant& out, char (&char_buffer)[2]) {
  switch (value.kind) {
    case ValueKind::Integer:
    case ValueKind::Object: out.set_int32(interp::truncate_to_int32(value.number)); return true;
    case ValueKind::Real: out.set_double(value.number); return true;
    case ValueKind::Char:
      // An empty Char becomes an empty string. `out` points into the caller's buffer, which must
      // therefore live until the host has used the variant.
      char_buffer[0] = value.text.empty() ? '\0' : value.text.data()[0];
      char_buffer[1] = '\0';
      out.set_text8(char_buffer);
      return true;
    case ValueKind::String: {
      BSTR s = interp::widen_to_bstr(value.text.view());
      // Null is accepted for empty text; for any other text it means the wide string could not be
      // allocated.
      if (!s && !value.text.empty()) throw std::bad_alloc();
      out.set_bstr(s);
      return true;
    }
    case ValueKind::OleObject:
    case ValueKind::WideString: out.set_copy(value.variant.get()); return true;
    default: return false;
  }
}

}  // namespace zenprs::engine
