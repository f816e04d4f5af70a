/*
 * Keeps a plain list of the live casts and hands out their owner handles; add does not store the
 * handle itself, so a cast can be found by it only once the caller has set Owner.
 */
#include "cast/cast_registry.h"

#include <algorithm>

#include "cast/cast_base.h"

namespace lxclient {

std::int32_t CastRegistry::add(TCast_02* cast, const void* cell) {
  live_.push_back(cast);
#if UINTPTR_MAX <= 0xffffffffu
  return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(cell));
#else
  (void)cell;
  for (;;) {
    // Numbers wrap from 0x7fffffff to 1, so 0 is not given out and the new cast, already listed
    // with Owner 0, cannot match.
    last_number_ = last_number_ == 0x7fffffff ? 1 : last_number_ + 1;
    if (!find_by_owner(last_number_)) return last_number_;
  }
#endif
}

void CastRegistry::remove(const TCast_02* cast) {
  live_.erase(std::remove(live_.begin(), live_.end(), cast), live_.end());
}

TCast_02* CastRegistry::find_by_owner(std::int32_t owner) const {
  for (TCast_02* cast : live_)
    if (cast->Owner == owner) return cast;
  return nullptr;
}

}  // namespace lxclient
