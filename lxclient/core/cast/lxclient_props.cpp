// TCast_LxClient's properties as scripts reach them.
#include <string>

#include "cast/lxclient_cast.h"
#include "cast/lxclient_tables.h"
#include "platform/ansi_text.h"
#include "variants.h"

namespace lxclient {

// Types must match exactly, nothing is converted: an integer 1 for Enabled is answered with
// LXPROP_WRONG_TYPE.
std::int32_t ZENCALL TCast_LxClient::SetProp(std::int32_t id, const VARIANT* value) {
  if (!value) return LXPROP_WRONG_TYPE;
  const VARIANT& v = *value;
  switch (id) {
    case kClientPropName: {
      if (v.vt != VT_BSTR) return LXPROP_WRONG_TYPE;
      const std::string name = platform::bstr_to_ansi(v.bstrVal);
      Slots s;
      s.s[0] = reinterpret_cast<LXSLOT>(name.c_str());
      // The host is asked first, with the new name in slot 0. A nonzero slot 1 in its answer
      // refuses the name, and Name stays as it was.
      if (info(LXINFO_NAME_CHANGING, s).s[1]) return LXPROP_UNKNOWN;
      replace_text(Name, name.c_str());
      // Sent after the replacement, so whoever reacts to it finds the new name in place.
      info(LXINFO_NAME_CHANGED, owner_slots());
      return LXPROP_DONE;
    }
    case kClientPropEnabled:
    case kClientPropAutoConnect:
      // Stored as 0 or 1, so VARIANT_TRUE, which is -1, becomes 1. AutoConnect is next looked at
      // when a start message arrives.
      if (v.vt != VT_BOOL) return LXPROP_WRONG_TYPE;
      (id == kClientPropEnabled ? Enabled : AutoConnect) = v.boolVal ? 1 : 0;
      return LXPROP_DONE;
    case kClientPropClientInfo:
      if (v.vt != VT_BSTR) return LXPROP_WRONG_TYPE;
      // A connected client object keeps what it got at connection.
      ClientInfo = bstr_text(v.bstrVal);
      return LXPROP_DONE;
    case kClientPropBook:
      if (v.vt != VT_BSTR) return LXPROP_WRONG_TYPE;
      Book = platform::bstr_to_ansi(v.bstrVal);
      return LXPROP_DONE;
    default:
      return LXPROP_UNKNOWN;
  }
}

// The answer is built in a local variant, so a failure or an unknown id leaves the caller's value
// untouched.
std::int32_t ZENCALL TCast_LxClient::GetProp(std::int32_t id, VARIANT* value) {
  if (!value) return LXPROP_UNKNOWN;
  VARIANT out;
  platform::variant_init(&out);
  switch (id) {
    case kClientPropName:
      if (!wide_variant(Name, out)) return LXPROP_UNKNOWN;
      break;
    case kClientPropBook:
      if (!wide_variant(Book.c_str(), out)) return LXPROP_UNKNOWN;
      break;
    case kClientPropClientInfo:
      if (!wide_variant(ClientInfo, out)) return LXPROP_UNKNOWN;
      break;
    case kClientPropEnabled: out = boolean_variant(Enabled); break;
    case kClientPropAutoConnect: out = boolean_variant(AutoConnect); break;
    default: return LXPROP_UNKNOWN;
  }
  // The old content is released before it is overwritten. The local variant is not cleared
  // afterwards, because its string now belongs to the caller.
  platform::variant_clear(value);
  *value = out;
  return LXPROP_DONE;
}

}  // namespace lxclient
