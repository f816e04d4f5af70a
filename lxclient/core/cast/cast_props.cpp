// TCast_02's properties and methods as scripts reach them.
#include <limits>
#include <string>

#include "cast/cast_base.h"
#include "cast/cast_tables.h"
#include "variants.h"
#include "platform/ansi_text.h"
#include "proptext/prop_text.h"

namespace lxclient {

namespace {

// Converts into a local variant, so the caller's value stays unchanged; a VT_BOOL holds no memory,
// which is why nothing is cleared.
bool to_bool(const VARIANT& value, bool& out) {
  VARIANT b;
  platform::variant_init(&b);
  if (platform::variant_change_type(&b, &value, 0, VT_BOOL) < 0) return false;
  out = b.boolVal != 0;
  return true;
}

// The conversion makes a new string in s, which must be cleared once its text is copied.
bool to_text(const VARIANT& value, std::string& out) {
  VARIANT s;
  platform::variant_init(&s);
  if (platform::variant_change_type(&s, &value, 0, VT_BSTR) < 0) return false;
  out = platform::bstr_to_ansi(s.bstrVal);
  platform::variant_clear(&s);
  return true;
}

}  // namespace

// Type and range are checked before a field is written, so a refused value leaves the cast
// unchanged. The name and the booleans accept what can be converted; the numbers need exactly
// VT_I4 and the handlers exactly VT_BSTR.
std::int32_t ZENCALL TCast_02::SetProp(std::int32_t id, const VARIANT* value) {
  if (!value || value->vt == kAnsiStringVariant) return LXPROP_WRONG_TYPE;
  const VARIANT& v = *value;
  constexpr std::int32_t kMin16 = std::numeric_limits<std::int16_t>::min();
  constexpr std::int32_t kMax16 = std::numeric_limits<std::int16_t>::max();
  switch (id) {
    case kPropName: {
      std::string name;
      if (!to_text(v, name)) return LXPROP_WRONG_TYPE;
      // Only a name that SameText finds different is put to the host first, and a nonzero slot 1
      // in the answer refuses it. An equal name is still copied and reported as changed.
      if (!proptext::SameText(name.c_str(), Name)) {
        Slots s;
        s.s[0] = reinterpret_cast<LXSLOT>(name.c_str());
        if (info(LXINFO_NAME_CHANGING, s).s[1]) return LXPROP_UNKNOWN;
      }
      replace_text(Name, name.c_str());
      info(LXINFO_NAME_CHANGED, owner_slots());
      return LXPROP_DONE;
    }
    case kPropCanHaveFocus:
    case kPropMoveable:
    case kPropVisible: {
      bool b = false;
      if (!to_bool(v, b)) return LXPROP_WRONG_TYPE;
      (id == kPropCanHaveFocus ? CanHaveFocus : id == kPropMoveable ? Moveable : Visible) = b ? 1 : 0;
      return LXPROP_DONE;
    }
    case kPropHeight:
    case kPropWidth:
      if (v.vt != VT_I4) return LXPROP_WRONG_TYPE;
      // Checked before the narrowing cast: 40000 would otherwise be stored as -25536. Zero is
      // refused too, as it would leave Bounds empty.
      if (v.lVal <= 0 || v.lVal > kMax16) return LXPROP_OUT_OF_RANGE;
      (id == kPropHeight ? Height : Width) = static_cast<std::int16_t>(v.lVal);
      update_bounds();
      return LXPROP_DONE;
    case kPropLeft:
    case kPropTop:
      if (v.vt != VT_I4) return LXPROP_WRONG_TYPE;
      // A position may be negative, unlike a size, but must fit in 16 bits.
      if (v.lVal < kMin16 || v.lVal > kMax16) return LXPROP_OUT_OF_RANGE;
      (id == kPropLeft ? Left : Top) = static_cast<std::int16_t>(v.lVal);
      update_bounds();
      return LXPROP_DONE;
    case kPropTransparent:
      if (v.vt != VT_I4) return LXPROP_WRONG_TYPE;
      if (v.lVal < 0 || v.lVal > 255) return LXPROP_OUT_OF_RANGE;
      Transparent = static_cast<std::uint8_t>(v.lVal);
      return LXPROP_DONE;
    case kPropEventHandlers: {
      if (v.vt != VT_BSTR) return LXPROP_WRONG_TYPE;
      const std::string text = platform::bstr_to_ansi(v.bstrVal);
      // An empty text is stored as "" and not as null; HandleEvent treats both as no handler.
      replace_text(EventHandlers, text.c_str());
      // A new non-empty text is resolved after the next stop message.
      if (text.empty()) EventMember = nullptr;
      return LXPROP_DONE;
    }
    default:
      return LXPROP_UNKNOWN;
  }
}

// The answer is built in a local variant, so on failure the caller's value is left untouched.
std::int32_t ZENCALL TCast_02::GetProp(std::int32_t id, VARIANT* value) {
  if (!value) return LXPROP_UNKNOWN;
  VARIANT out;
  platform::variant_init(&out);
  switch (id) {
    case kPropName:
      if (!wide_variant(Name, out)) return LXPROP_UNKNOWN;
      break;
    case kPropEventHandlers:
      if (!wide_variant(EventHandlers, out)) return LXPROP_UNKNOWN;
      break;
    case kPropCanHaveFocus: out = boolean_variant(CanHaveFocus); break;
    case kPropHasFocus: out = boolean_variant(HasFocus); break;
    case kPropMoveable: out = boolean_variant(Moveable); break;
    case kPropVisible: out = boolean_variant(Visible); break;
    case kPropHeight: out = integer_variant(Height); break;
    case kPropLeft: out = integer_variant(Left); break;
    case kPropTop: out = integer_variant(Top); break;
    case kPropTransparent: out = integer_variant(Transparent); break;
    case kPropWidth: out = integer_variant(Width); break;
    default: return LXPROP_UNKNOWN;
  }
  // The caller's old value is released before it is overwritten. A string in out then belongs to
  // the caller, so out itself must not be cleared.
  platform::variant_clear(value);
  *value = out;
  return LXPROP_DONE;
}

// Returns 1 for the known method even when the cast cannot take the focus. The host is only told
// of the wish; HasFocus does not change here.
std::int32_t ZENCALL TCast_02::CallMethod(std::int32_t id) {
  if (id != kMethodSetFocus) return 0;
  if (CanHaveFocus) info(LXINFO_SET_FOCUS, owner_slots());
  return 1;
}

}  // namespace lxclient
