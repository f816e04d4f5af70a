/*
 * Asks the host for a movie's interpret object through the info callback, and packs pointers into
 * the 32-bit slots of an info record and out again.
 */
#include "interp/interp_state.h"

#include "interp/interpret_object.h"

namespace zenprs::interp {

TInterpretObject* interpret_object_for(const InterpreterState& state, std::int32_t movie) {
  if (!state.info_callback) return nullptr;
  // The record starts zeroed, so a host that does not answer yields a null pointer.
  InfoRecord record{};
  state.info_callback(movie, state.last_score, kInfoInterpretObject, &record);
  return static_cast<TInterpretObject*>(record_pointer(record, 0));
}

void* record_pointer(const InfoRecord& record, int slot) noexcept {
  if (slot < 0 || slot > 5) return nullptr;
  // Going through the unsigned type prevents sign extension: a slot of -1 gives 0xFFFFFFFF,
  // leaving the upper half free for the next slot.
  std::uintptr_t bits = static_cast<std::uint32_t>(record.s[slot]);
  if constexpr (sizeof(void*) > 4) {
    if (slot == 5) return nullptr;
    // Two shifts by 16 stand for one by 32, which would be undefined on a 32-bit uintptr_t.
    bits |= static_cast<std::uintptr_t>(static_cast<std::uint32_t>(record.s[slot + 1])) << 16 << 16;
  }
  return reinterpret_cast<void*>(bits);
}

void set_record_pointer(InfoRecord& record, int slot, const void* pointer) noexcept {
  if (slot < 0 || slot > 5) return;
  auto bits = reinterpret_cast<std::uintptr_t>(pointer);
  record.s[slot] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  if constexpr (sizeof(void*) > 4) {
    if (slot == 5) return;
    record.s[slot + 1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 16 >> 16));
  }
}

}  // namespace zenprs::interp
