/*
 * Puts text pointers into the 32-bit slots of an info record and reads them back. Where pointers
 * fit, the slot is the pointer; otherwise it holds a marked index into a per-thread ring.
 */
#include "engine/info_text.h"

#include <cstdint>

#include "interp/interp_state.h"

namespace zenprs::engine {

#if UINTPTR_MAX <= 0xffffffffu

void set_record_text(InfoRecord& record, int slot, const char* text) noexcept {
  if (slot < 0 || slot > 5) return;
  record.s[slot] = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(text));
}

const char* record_text(const InfoRecord& record, int slot) noexcept {
  if (slot < 0 || slot > 5) return nullptr;
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(record.s[slot])));
}

#else

namespace {

// The last texts sent, by handle. A request is answered before the next
// few are made (nested runs included), so a short ring is enough.
constexpr std::int32_t kRing = 64;
// The low six bits are free for the index: handle 3 is stored as 0x5a000003, and masking them off
// gives the mark again.
constexpr std::int32_t kMark = 0x5a000000;
// Holds pointers, not copies, so a text must outlive its request.
thread_local const char* ring[kRing];
thread_local std::int32_t next_handle;

}  // namespace

void set_record_text(InfoRecord& record, int slot, const char* text) noexcept {
  if (slot < 0 || slot > 5) return;
  if (!text) {
    record.s[slot] = 0;
    return;
  }
  std::int32_t h = next_handle;
  next_handle = (next_handle + 1) % kRing;
  ring[h] = text;
  record.s[slot] = kMark | h;
}

const char* record_text(const InfoRecord& record, int slot) noexcept {
  if (slot < 0 || slot > 5) return nullptr;
  std::int32_t v = record.s[slot];
  // Rejects values without the mark, including the 0 of a null text.
  if ((v & ~(kRing - 1)) != kMark) return nullptr;
  return ring[v & (kRing - 1)];
}

#endif

const char* answer_text(const InfoRecord& record, int slot) noexcept {
  // Handles are tried first; anything else is read as a full pointer.
  if (const char* text = record_text(record, slot)) return text;
  return static_cast<const char*>(interp::record_pointer(record, slot));
}

}  // namespace zenprs::engine
