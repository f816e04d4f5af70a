// Shared doubles for the value tests: a counting automation object and
// small VARIANT builders that work on both builds.
#pragma once
#include <cstdint>
#include <string>

#include "platform/variant.h"

namespace valuetest {

// An automation object whose default property is a 32-bit integer.
class FakeDispatch : public IDispatch {
 public:
  // The tests build this on the stack and lend it to VARIANTs. It must outlive each VARIANT that
  // points to it.
  explicit FakeDispatch(std::int32_t value = 0) : value_(value) {}
  virtual ~FakeDispatch() = default;

  ULONG refs() const { return refs_; }
  int invokes() const { return invokes_; }

  // Any interface id gets this same object, and the id is not looked at. The caller receives a
  // counted reference and owes a Release.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  // Reaching zero deletes nothing, so a stack instance is fine and refs() can still be read after
  // the last release.
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    // Counted before the check below, so refused calls show up in invokes() too.
    ++invokes_;
    // Member 0 is DISPID_VALUE, the default property.
    if (member != 0 || !result) return DISP_E_MEMBERNOTFOUND;
    platform::variant_init(result);
    result->vt = VT_I4;
    result->lVal = value_;
    return S_OK;
  }

 private:
  // Starts at 1 for the test's own reference, so balanced use ends at 1 again.
  ULONG refs_ = 1;
  int invokes_ = 0;
  std::int32_t value_;
};

inline std::basic_string<OLECHAR> wide(const std::string& ascii) {
  std::basic_string<OLECHAR> w;
  // The unsigned loop variable keeps high bytes from sign-extending: 0xE9 becomes 0x00E9, not
  // 0xFFE9.
  for (unsigned char c : ascii) w.push_back(static_cast<OLECHAR>(c));
  return w;
}

inline std::basic_string<OLECHAR> units_of(BSTR b) {
  // Takes the length from the BSTR instead of stopping at a zero, so embedded zeros are kept. A
  // null BSTR gives an empty string.
  return b ? std::basic_string<OLECHAR>(b, platform::sys_string_len(b)) : std::basic_string<OLECHAR>();
}

inline VARIANT make_i4(std::int32_t n) {
  VARIANT v;
  platform::variant_init(&v);
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}

inline VARIANT make_r8(double d) {
  VARIANT v;
  platform::variant_init(&v);
  v.vt = VT_R8;
  v.dblVal = d;
  return v;
}

// The caller owns the string (clear the VARIANT).
inline VARIANT make_bstr(const std::basic_string<OLECHAR>& units) {
  VARIANT v;
  platform::variant_init(&v);
  v.vt = VT_BSTR;
  v.bstrVal = platform::sys_alloc_string_len(units.data(), static_cast<std::uint32_t>(units.size()));
  return v;
}

inline VARIANT make_bstr(const std::string& ascii) { return make_bstr(wide(ascii)); }

}  // namespace valuetest
