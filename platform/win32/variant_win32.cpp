// Variants and wide strings on oleaut32.
#include <windows.h>
#include <oleauto.h>

#include <cstring>

#include "platform/variant.h"

namespace platform {

// VariantInit only has to mark the variant as empty, so the memset is what clears the remaining
// bytes.
void variant_init(VARIANT* v) {
  std::memset(static_cast<void*>(v), 0, sizeof *v);
  VariantInit(v);
}

HRESULT variant_clear(VARIANT* v) { return VariantClear(v); }

// VariantCopy clears dest first, so dest must already be a valid variant, for instance from
// variant_init.
HRESULT variant_copy(VARIANT* dest, const VARIANT* src) {
  return VariantCopy(dest, const_cast<VARIANT*>(src));
}

HRESULT variant_change_type(VARIANT* dest, const VARIANT* src, std::uint16_t flags, VARTYPE vt) {
  return VariantChangeType(dest, const_cast<VARIANT*>(src), flags, vt);
}

// The length counts characters, not bytes, and text may contain embedded nulls.
BSTR sys_alloc_string_len(const OLECHAR* text, std::uint32_t length) {
  return SysAllocStringLen(text, length);
}

BSTR sys_alloc_string(const OLECHAR* text) { return text ? SysAllocString(text) : nullptr; }

// A null BSTR counts as an empty string and gives 0.
std::uint32_t sys_string_len(BSTR text) { return SysStringLen(text); }

void sys_free_string(BSTR text) { SysFreeString(text); }

ULONG dispatch_add_ref(IDispatch* object) { return object ? object->AddRef() : 0; }
ULONG dispatch_release(IDispatch* object) { return object ? object->Release() : 0; }

}  // namespace platform
