/*
 * Builds variants for handing out and turns strings and variants into wide text. Two kinds of
 * ownership meet here: a VT_BSTR result owns a newly allocated string, while an 8-bit text variant
 * only borrows its address. The functions that return WideText copy the characters out before
 * freeing their temporary string.
 */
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

// out is initialised without being cleared first, so it must not own anything on entry. It stays
// untouched when the allocation fails.
bool wide_variant(const char* text, VARIANT& out) {
  BSTR s = platform::ansi_to_bstr(text ? text : "");
  if (!s) return false;
  platform::variant_init(&out);
  out.vt = VT_BSTR;
  out.bstrVal = s;
  return true;
}

WideText bstr_text(BSTR text) {
  // The stored length is used instead of a search for a terminator, so zero characters inside the
  // text survive.
  return text ? WideText(text, platform::sys_string_len(text)) : WideText();
}

WideText wide_text(std::string_view ansi) {
  BSTR s = platform::ansi_to_bstr(ansi);
  WideText text = bstr_text(s);
  platform::sys_free_string(s);
  return text;
}

bool wide_variant(const WideText& text, VARIANT& out) {
  BSTR s = platform::sys_alloc_string_len(text.data(), static_cast<std::uint32_t>(text.size()));
  if (!s) return false;
  platform::variant_init(&out);
  out.vt = VT_BSTR;
  out.bstrVal = s;
  return true;
}

WideText variant_text(const VARIANT& value) {
  VARIANT s;
  platform::variant_init(&s);
  // The conversion goes into a temporary, leaving value as it was.
  if (platform::variant_change_type(&s, &value, 0, VT_BSTR) < 0) return WideText();
  WideText text = bstr_text(s.bstrVal);
  platform::variant_clear(&s);
  return text;
}

void set_error(VARIANT* error, std::string_view text) {
  if (!error) return;
  BSTR s = platform::ansi_to_bstr(text);
  // Clearing comes before the null test, so a failed allocation leaves an empty variant and not
  // the previous error.
  platform::variant_clear(error);
  if (!s) return;
  error->vt = VT_BSTR;
  error->bstrVal = s;
}

}  // namespace lxclient
