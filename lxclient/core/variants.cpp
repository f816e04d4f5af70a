#include "variants.h"

#include "platform/ansi_text.h"

namespace lxclient {

VARIANT integer_variant(std::int32_t n) {
  VARIANT v;
  platform::variant_init(&v);
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}

VARIANT boolean_variant(bool b) {
  VARIANT v;
  platform::variant_init(&v);
  v.vt = VT_BOOL;
  v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT ansi_variant(const char* text) {
  VARIANT v;
  platform::variant_init(&v);
  v.vt = kAnsiStringVariant;
  v.pcVal = const_cast<char*>(text ? text : "");
  return v;
}

bool wide_variant(const char* text, VARIANT& out) {
  BSTR s = platform::ansi_to_bstr(text ? text : "");
  if (!s) return false;
  platform::variant_init(&out);
  out.vt = VT_BSTR;
  out.bstrVal = s;
  return true;
}

}  // namespace lxclient
