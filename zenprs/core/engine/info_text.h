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
// A text the host answered in a record that was empty: a host outside the
// library writes the pointer as it writes every pointer (in 64-bit builds
// across `slot` and `slot` + 1, low half first); a host inside the library
// may answer with set_record_text. Null when the host gave none.
const char* answer_text(const InfoRecord& record, int slot) noexcept;

}  // namespace zenprs::engine
