// Texts in info records. The host's record has six 32-bit slots; a text
// travels as a pointer in one slot. In the 32-bit library that is the
// pointer itself. Where pointers are wider (the native 64-bit build) the
// slot holds a small handle instead, which record_text() turns back into
// the pointer while the request is being answered.
#pragma once
#include "host.h"

namespace zenprs::engine {

void set_record_text(InfoRecord& record, int slot, const char* text) noexcept;
// The text in a slot; null when the slot holds none.
const char* record_text(const InfoRecord& record, int slot) noexcept;

}  // namespace zenprs::engine
