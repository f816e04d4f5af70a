// What the interpreter keeps library-wide: the host's info callback and the
// score handle most recently given to the compiler. The exports that
// receive them from the host call the setters.
#pragma once
#include <cstdint>

#include "host.h"

namespace zenprs::interp {

struct TInterpretObject;

struct InterpreterState {
  InfoCallback info_callback = nullptr;
  std::int32_t last_score = 0;

  void set_info_callback(InfoCallback callback) noexcept { info_callback = callback; }
  void set_last_score(std::int32_t score) noexcept { last_score = score; }
};

// The movie's interpret object, asked of the host with info code 10095 and
// the last score; null when there is no callback or the host has none.
TInterpretObject* interpret_object_for(const InterpreterState& state, std::int32_t movie);

// Pointers in an info record. Each slot is 32 bits; in the 64-bit native
// build a pointer takes slot k (low half) and slot k + 1 (high half).
void* record_pointer(const InfoRecord& record, int slot) noexcept;
void set_record_pointer(InfoRecord& record, int slot, const void* pointer) noexcept;

}  // namespace zenprs::interp
