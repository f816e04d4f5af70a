// Our own variants and wide strings: the subset of oleaut32 the libraries
// use, with the same memory layout and the same answers for it.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/variant.h"

namespace platform {
namespace {

// A BSTR is preceded by its length in bytes; the count is 32-bit, and a
// string must fit in it with room for the terminator.
constexpr std::uint32_t kMaxBstrUnits = (0x7fffffffu - sizeof(std::uint32_t) - 2) / 2;

// Gate for variant_clear(), variant_copy() and variant_change_type(): true if a variant of this
// type may be held. By-reference is accepted except on VT_EMPTY and VT_NULL, which have no value
// to point at.
bool valid_type(VARTYPE vt) {
  VARTYPE base = vt & VT_TYPEMASK;
  VARTYPE extra = vt & ~VT_TYPEMASK;
  if (extra & (VT_VECTOR | VT_RESERVED)) return false;
  // No safe arrays or records exist in this build, so neither can be owned.
  if (extra & VT_ARRAY) return false;
  if (base == VT_RECORD || base == VT_CLSID || base == 15) return false;
  if (base >= VT_VOID) return false;
  if ((extra & VT_BYREF) && base <= VT_NULL) return false;
  return true;
}

// Allocates length, characters and terminator as one block and returns the address of the
// characters. Three units take 4 + 6 + 2 = 12 bytes, and the stored length is 6. A null source
// gives zeroed characters; too many units or no memory gives null.
BSTR alloc_bytes(const void* bytes, std::uint32_t units) {
  if (units > kMaxBstrUnits) return nullptr;
  std::size_t size = sizeof(std::uint32_t) + std::size_t{units} * 2 + 2;
  auto* block = static_cast<unsigned char*>(std::malloc(size));
  if (!block) return nullptr;
  std::uint32_t byte_count = units * 2;
  std::memcpy(block, &byte_count, sizeof byte_count);
  unsigned char* chars = block + sizeof(std::uint32_t);
  if (bytes)
    std::memcpy(chars, bytes, byte_count);
  else
    std::memset(chars, 0, byte_count);
  chars[byte_count] = 0;
  chars[byte_count + 1] = 0;
  return reinterpret_cast<BSTR>(chars);
}

// ---- change type -------------------------------------------------------

struct Number {
  // kind tells which one of s, u and d holds the value. Keeping them apart preserves 64-bit
  // integers that a double would round.
  enum Kind { kSigned, kUnsigned, kReal } kind;
  std::int64_t s;
  std::uint64_t u;
  double d;
};

Number signed_number(std::int64_t v) { return {Number::kSigned, v, 0, 0}; }
Number unsigned_number(std::uint64_t v) { return {Number::kUnsigned, 0, v, 0}; }
Number real_number(double v) { return {Number::kReal, 0, 0, v}; }

bool is_space(OLECHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Decimal text: [sign] digits [. digits] [e [sign] digits], blanks around,
// commas between the digits of the whole part.
bool parse_number(BSTR text, double& out) {
  std::uint32_t n = sys_string_len(text);
  std::uint32_t i = 0;
  while (i < n && is_space(text[i])) ++i;
  while (n > i && is_space(text[n - 1])) --n;
  std::string ascii;
  for (std::uint32_t k = i; k < n; ++k) {
    if (text[k] > 0x7f) return false;
    ascii.push_back(static_cast<char>(text[k]));
  }
  std::size_t p = 0;
  if (p < ascii.size() && (ascii[p] == '+' || ascii[p] == '-')) ++p;
  // Counts both sides of the point, so ".5" and "5." pass while "." does not.
  std::size_t digits = 0;
  // Thousands separators may follow any digit of the whole part.
  while (p < ascii.size() && ((ascii[p] >= '0' && ascii[p] <= '9') || (ascii[p] == ',' && digits))) {
    if (ascii[p] == ',') {
      // Erasing brings the next character to p, so p stays: "1,234" becomes "1234".
      ascii.erase(p, 1);
    } else {
      ++p;
      ++digits;
    }
  }
  if (p < ascii.size() && ascii[p] == '.') {
    ++p;
    while (p < ascii.size() && ascii[p] >= '0' && ascii[p] <= '9') ++p, ++digits;
  }
  if (digits == 0) return false;
  if (p < ascii.size() && (ascii[p] == 'e' || ascii[p] == 'E')) {
    ++p;
    if (p < ascii.size() && (ascii[p] == '+' || ascii[p] == '-')) ++p;
    std::size_t exp_digits = 0;
    while (p < ascii.size() && ascii[p] >= '0' && ascii[p] <= '9') ++p, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  // Whatever is left over makes the text no number, as in "12abc". strtod() thus never sees
  // hexadecimal, "inf" or "nan", which it would accept.
  if (p != ascii.size()) return false;
  out = std::strtod(ascii.c_str(), nullptr);
  return std::isfinite(out);
}

bool equals_ignoring_case(BSTR text, const char* word) {
  std::uint32_t n = sys_string_len(text);
  if (n != std::strlen(word)) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    OLECHAR c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<OLECHAR>(c - u'A' + u'a');
    if (c != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

// Brings a value to one of three kinds so that each target type needs a single conversion.
// VT_NULL, dates, currency, decimals and objects fall to the default and are refused.
HRESULT to_number(const VARIANT& v, Number& out) {
  switch (v.vt) {
    case VT_EMPTY: out = signed_number(0); return S_OK;
    case VT_I1: out = signed_number(static_cast<signed char>(v.cVal)); return S_OK;
    case VT_I2: out = signed_number(v.iVal); return S_OK;
    case VT_I4: out = signed_number(v.lVal); return S_OK;
    case VT_INT: out = signed_number(v.intVal); return S_OK;
    case VT_I8: out = signed_number(v.llVal); return S_OK;
    case VT_UI1: out = unsigned_number(v.bVal); return S_OK;
    case VT_UI2: out = unsigned_number(v.uiVal); return S_OK;
    case VT_UI4: out = unsigned_number(v.ulVal); return S_OK;
    case VT_UINT: out = unsigned_number(v.uintVal); return S_OK;
    case VT_UI8: out = unsigned_number(v.ullVal); return S_OK;
    case VT_R4: out = real_number(v.fltVal); return S_OK;
    case VT_R8: out = real_number(v.dblVal); return S_OK;
    case VT_BOOL: out = signed_number(v.boolVal ? -1 : 0); return S_OK;
    case VT_BSTR: {
      double d;
      if (!parse_number(v.bstrVal, d)) return DISP_E_TYPEMISMATCH;
      out = real_number(d);
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

// Integer targets: reals round half to even first; out of range overflows.
HRESULT to_integer(const Number& n, long double lo, long double hi, bool& negative,
                   std::uint64_t& magnitude) {
  long double value;
  switch (n.kind) {
    case Number::kSigned: value = static_cast<long double>(n.s); break;
    case Number::kUnsigned: value = static_cast<long double>(n.u); break;
    default:
      // Infinity and NaN must go before the range test: NaN compares false with both limits and
      // would pass.
      if (!std::isfinite(n.d)) return DISP_E_OVERFLOW;
      // Rounding precedes the range test: for a byte, 255.4 becomes 255 and fits, while 255.5
      // becomes 256 and overflows. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
      value = std::nearbyint(static_cast<long double>(n.d));
      break;
  }
  if (value < lo || value > hi) return DISP_E_OVERFLOW;
  negative = value < 0;
  magnitude = static_cast<std::uint64_t>(negative ? -value : value);
  return S_OK;
}

template <typename T>
HRESULT integer_as(const Number& n, T& out) {
  bool negative;
  std::uint64_t magnitude;
  HRESULT hr = to_integer(n, static_cast<long double>(std::numeric_limits<T>::min()),
                          static_cast<long double>(std::numeric_limits<T>::max()), negative, magnitude);
  if (hr != S_OK) return hr;
  // Negating the magnitude directly would overflow for the lowest 64-bit value. With 2^63, the
  // magnitude less 1 fits in int64, is negated and loses 1 more, giving -2^63.
  if (negative)
    out = static_cast<T>(-static_cast<std::int64_t>(magnitude - 1) - 1);
  else
    out = static_cast<T>(magnitude);
  return S_OK;
}

double real_of(const Number& n) {
  switch (n.kind) {
    case Number::kSigned: return static_cast<double>(n.s);
    case Number::kUnsigned: return static_cast<double>(n.u);
    default: return n.d;
  }
}

bool is_zero(const Number& n) {
  switch (n.kind) {
    case Number::kSigned: return n.s == 0;
    case Number::kUnsigned: return n.u == 0;
    default: return n.d == 0;
  }
}

HRESULT text_of(const VARIANT& v, std::uint16_t flags, std::string& out) {
  char buffer[64];
  switch (v.vt) {
    case VT_EMPTY: out.clear(); return S_OK;
    case VT_BOOL:
      if (flags & VARIANT_ALPHABOOL)
        out = v.boolVal ? "True" : "False";
      else
        out = v.boolVal ? "-1" : "0";
      return S_OK;
    // Seven digits hide the binary error of a float: 0.1f prints as "0.1", not "0.100000001".
    case VT_R4:
      std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(v.fltVal));
      out = buffer;
      return S_OK;
    case VT_R8:
      std::snprintf(buffer, sizeof buffer, "%.15G", v.dblVal);
      out = buffer;
      return S_OK;
    // Reals are dealt with above and convert() copies a string to a string before calling here, so
    // n is signed or unsigned, never kReal.
    default: {
      Number n;
      if (HRESULT hr = to_number(v, n); hr != S_OK) return hr;
      if (n.kind == Number::kSigned)
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(n.s));
      else
        std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(n.u));
      out = buffer;
      return S_OK;
    }
  }
}

// Converts a plain (not by-reference) value into `out`, which is empty.
HRESULT convert(const VARIANT& v, std::uint16_t flags, VARTYPE vt, VARIANT& out);

// Asks an object for its default property and converts the answer in its place. The flag
// VARIANT_NOVALUEPROP or a null object refuses this.
HRESULT default_value(const VARIANT& v, std::uint16_t flags, VARTYPE vt, VARIANT& out) {
  if ((flags & VARIANT_NOVALUEPROP) || !v.pdispVal || v.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
  static const IID null_iid{};
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT value;
  variant_init(&value);
  HRESULT hr = v.pdispVal->Invoke(0 /* DISPID_VALUE */, null_iid, 0, 2 /* DISPATCH_PROPERTYGET */,
                                  &none, &value, nullptr, nullptr);
  if (hr == S_OK) {
    // An object that answers with another object is refused, so convert() does not recurse down a
    // chain of them.
    if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN)
      hr = DISP_E_TYPEMISMATCH;
    else
      hr = convert(value, flags, vt, out);
  }
  variant_clear(&value);
  return hr;
}

// out must come in empty, and a failure leaves it empty. The order of tests matters: equal types
// come first, so VT_NULL copies to VT_NULL though it converts to nothing else but VT_EMPTY.
HRESULT convert(const VARIANT& v, std::uint16_t flags, VARTYPE vt, VARIANT& out) {
  if (v.vt == vt) return variant_copy(&out, &v);
  if (vt == VT_EMPTY) return S_OK;
  if (v.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
  if (v.vt == VT_DISPATCH) return default_value(v, flags, vt, out);
  if (v.vt == VT_UNKNOWN) return DISP_E_TYPEMISMATCH;

  if (vt == VT_BSTR) {
    std::string text;
    if (HRESULT hr = text_of(v, flags, text); hr != S_OK) return hr;
    std::u16string wide(text.begin(), text.end());
    BSTR b = sys_alloc_string_len(wide.data(), static_cast<std::uint32_t>(wide.size()));
    if (!b) return E_OUTOFMEMORY;
    out.vt = VT_BSTR;
    out.bstrVal = b;
    return S_OK;
  }

  // The words must be tried before to_number(), which would refuse them; other text goes on and
  // counts as true if its number is not 0.
  if (vt == VT_BOOL && v.vt == VT_BSTR) {
    if (equals_ignoring_case(v.bstrVal, "true")) {
      out.vt = VT_BOOL;
      out.boolVal = VARIANT_TRUE;
      return S_OK;
    }
    if (equals_ignoring_case(v.bstrVal, "false")) {
      out.vt = VT_BOOL;
      out.boolVal = VARIANT_FALSE;
      return S_OK;
    }
  }

  Number n;
  if (HRESULT hr = to_number(v, n); hr != S_OK) return hr;
  HRESULT hr = S_OK;
  switch (vt) {
    case VT_BOOL: out.boolVal = is_zero(n) ? VARIANT_FALSE : VARIANT_TRUE; break;
    case VT_R8: out.dblVal = real_of(n); break;
    case VT_R4: {
      double d = real_of(n);
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
      out.fltVal = static_cast<float>(d);
      break;
    }
    case VT_I1: {
      signed char c;
      hr = integer_as(n, c);
      out.cVal = static_cast<char>(c);
      break;
    }
    case VT_I2: hr = integer_as(n, out.iVal); break;
    case VT_I4: hr = integer_as(n, out.lVal); break;
    case VT_INT: hr = integer_as(n, out.intVal); break;
    case VT_I8: hr = integer_as(n, out.llVal); break;
    case VT_UI1: hr = integer_as(n, out.bVal); break;
    case VT_UI2: hr = integer_as(n, out.uiVal); break;
    case VT_UI4: hr = integer_as(n, out.ulVal); break;
    case VT_UINT: hr = integer_as(n, out.uintVal); break;
    case VT_UI8: hr = integer_as(n, out.ullVal); break;
    default: return valid_type(vt) ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE;
  }
  if (hr != S_OK) {
    variant_init(&out);
    return hr;
  }
  out.vt = vt;
  return S_OK;
}

}  // namespace

// Zero bytes are VT_EMPTY. Nothing is released, so a variant that owns a string or object needs
// variant_clear() instead.
void variant_init(VARIANT* v) { std::memset(static_cast<void*>(v), 0, sizeof *v); }

// Releases what the variant owns and makes it empty. It must have been initialised, as its type
// decides what is freed. A by-reference variant owns nothing, so its target is left alone; an
// invalid type returns with the variant unchanged.
HRESULT variant_clear(VARIANT* v) {
  if (!valid_type(v->vt)) return DISP_E_BADVARTYPE;
  if (!(v->vt & VT_BYREF)) {
    switch (v->vt) {
      case VT_BSTR: sys_free_string(v->bstrVal); break;
      case VT_DISPATCH:
      case VT_UNKNOWN:
        if (v->punkVal) v->punkVal->Release();
        break;
      default: break;
    }
  }
  variant_init(v);
  return S_OK;
}

// Gives dest its own string or its own reference to an object. dest must be initialised, because
// its old content is released first; by-reference values copy the pointer alone.
HRESULT variant_copy(VARIANT* dest, const VARIANT* src) {
  if (!valid_type(src->vt)) return DISP_E_BADVARTYPE;
  // Clearing dest would free the source when they are the same.
  if (dest == src) return S_OK;
  if (HRESULT hr = variant_clear(dest); hr != S_OK) return hr;
  *dest = *src;
  if (src->vt & VT_BYREF) return S_OK;
  switch (src->vt) {
    case VT_BSTR:
      if (src->bstrVal) {
        std::uint32_t bytes;
        // The stored length is used, not a search for the terminator, so zeros inside the string
        // survive.
        std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(src->bstrVal) - sizeof bytes,
                    sizeof bytes);
        dest->bstrVal = alloc_bytes(src->bstrVal, bytes / 2);
        if (!dest->bstrVal) {
          variant_init(dest);
          return E_OUTOFMEMORY;
        }
      }
      break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      if (src->punkVal) src->punkVal->AddRef();
      break;
    default: break;
  }
  return S_OK;
}

// Converts in three steps: src becomes a plain owned value, convert() fills result, and only then
// is dest cleared and overwritten. A failed conversion therefore leaves dest as it was.
HRESULT variant_change_type(VARIANT* dest, const VARIANT* src, std::uint16_t flags, VARTYPE vt) {
  if (!valid_type(src->vt)) return DISP_E_BADVARTYPE;
  if (!valid_type(vt) || (vt & ~VT_TYPEMASK)) return DISP_E_BADVARTYPE;

  // Work on a plain copy, so dest may be src and a reference is read once.
  VARIANT value;
  variant_init(&value);
  if (src->vt & VT_BYREF) {
    VARTYPE base = src->vt & VT_TYPEMASK;
    if (!src->byref) return E_INVALIDARG;
    if (base == VT_VARIANT) {
      if (HRESULT hr = variant_copy(&value, src->pvarVal); hr != S_OK) return hr;
    } else {
      // plain only borrows the target's pointer, so it is never cleared; variant_copy() makes the
      // copy that value owns.
      VARIANT plain;
      variant_init(&plain);
      plain.vt = base;
      // Read just as many bytes as the target has; a VT_I2 reference points at 2, and the rest of
      // plain stays zero.
      std::size_t size = base == VT_BSTR || base == VT_DISPATCH || base == VT_UNKNOWN
                             ? sizeof(void*)
                         : base == VT_I8 || base == VT_UI8 || base == VT_R8 || base == VT_CY ||
                                 base == VT_DATE
                             ? 8
                         : base == VT_DECIMAL ? sizeof(DECIMAL)
                         : base == VT_I2 || base == VT_UI2 || base == VT_BOOL ? 2
                         : base == VT_I1 || base == VT_UI1 ? 1
                                                            : 4;
      if (base == VT_DECIMAL)
        std::memcpy(&plain.decVal, src->byref, size);
      else
        std::memcpy(&plain.llVal, src->byref, size);
      // A DECIMAL covers the whole variant, its type field included, so the type is set again.
      plain.vt = base;
      if (HRESULT hr = variant_copy(&value, &plain); hr != S_OK) return hr;
    }
  } else if (HRESULT hr = variant_copy(&value, src); hr != S_OK) {
    return hr;
  }

  VARIANT result;
  variant_init(&result);
  // A referenced variant may itself be a reference; a second level is refused.
  HRESULT hr = (value.vt & VT_BYREF) ? DISP_E_TYPEMISMATCH : convert(value, flags, vt, result);
  variant_clear(&value);
  if (hr != S_OK) {
    variant_clear(&result);
    return hr;
  }
  if (HRESULT cleared = variant_clear(dest); cleared != S_OK) {
    variant_clear(&result);
    return cleared;
  }
  *dest = result;
  // result is not cleared: its string or object now belongs to dest.
  return S_OK;
}

BSTR sys_alloc_string_len(const OLECHAR* text, std::uint32_t length) { return alloc_bytes(text, length); }

// The scan stops one past the limit, so a longer string is refused by alloc_bytes().
BSTR sys_alloc_string(const OLECHAR* text) {
  if (!text) return nullptr;
  std::uint32_t n = 0;
  while (text[n] && n <= kMaxBstrUnits) ++n;
  return alloc_bytes(text, n);
}

// Null counts as an empty string. Otherwise the answer comes from the bytes before the characters,
// so text must be a BSTR with its length in front.
std::uint32_t sys_string_len(BSTR text) {
  if (!text) return 0;
  std::uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - sizeof bytes, sizeof bytes);
  return bytes / 2;
}

void sys_free_string(BSTR text) {
  if (text) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

ULONG dispatch_add_ref(IDispatch* object) { return object ? object->AddRef() : 0; }
ULONG dispatch_release(IDispatch* object) { return object ? object->Release() : 0; }

}  // namespace platform
