// The self-clearing variant, on top of either backend.
#include <new>

#include "platform/variant.h"

namespace platform {

void Variant::assign(const VARIANT& src) {
  if (&src == &v_) return;
  HRESULT hr = variant_copy(&v_, &src);
  if (hr == S_OK) return;
  clear();
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
}

void Variant::take(VARIANT& src) noexcept {
  if (&src == &v_) return;
  clear();
  v_ = src;
  variant_init(&src);
}

}  // namespace platform
