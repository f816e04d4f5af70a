// Slot tables: the records that hold a run's local variables or a movie's
// global variables. A table made for n declared slots has n + 2 records,
// numbered 0 to n + 1; variables use numbers from 1, an array as many
// consecutive slots as it has elements, its kind in the first one only.
#pragma once
#include <cstdint>

#include "interp/value.h"

namespace zenprs::interp {

class SlotTable {
 public:
  SlotTable() noexcept = default;
  // n <= 0 makes no table (every access is then out of range). Running out
  // of memory raises the run-time error "Out of memory" (code 0).
  explicit SlotTable(std::int32_t declared_slots);
  SlotTable(SlotTable&& other) noexcept : slots_(other.slots_) { other.slots_ = nullptr; }
  SlotTable& operator=(SlotTable&& other) noexcept;
  SlotTable(const SlotTable&) = delete;
  SlotTable& operator=(const SlotTable&) = delete;
  ~SlotTable() { reset(); }

  explicit operator bool() const noexcept { return slots_ != nullptr; }
  // Records in the table: n + 2, or 0 without a table.
  std::int32_t records() const noexcept;
  // Releases every record's string and variant and frees the table.
  void reset() noexcept;

  // Record `index` of a table with `count` slots declared so far; raises
  // "Invalid variable index" (1002) unless 0 <= index <= count + 1 and the
  // record exists.
  TValue& at(std::int64_t index, std::int32_t count);

  // Every record, for walks that do not depend on the declared count.
  TValue* begin() noexcept { return slots_; }
  TValue* end() noexcept { return slots_ + records(); }

 private:
  TValue* slots_ = nullptr;  // the record count sits in a header just before
};

static_assert(sizeof(SlotTable) == sizeof(void*), "a slot table is one pointer");

// Executes a declaration: writes `kind` into slot count + 1 and adds
// `elements` to count. A variable that would not fit in the records the
// table was made with (or has no elements) is refused with "Invalid
// variable index" and nothing changes.
void declare_variable(SlotTable& table, std::int32_t& count, ValueKind kind, std::int32_t elements);

// The slot a (possibly subscripted) variable addresses: element x of the
// array whose first slot is s lives in slot s + x - 1.
inline std::int64_t element_slot(std::int32_t slot, std::int64_t subscript) {
  return std::int64_t{slot} + subscript - 1;
}

// Load: the result takes the kind stored in the variable's first slot and,
// from the addressed slot, the field that kind uses (number for Integer,
// Real and Object; text for Char and String; variant for OleObject and
// WideString; nothing else for other kinds).
void load_variable(TValue& result, SlotTable& table, std::int32_t count, std::int32_t slot);
void load_variable(TValue& result, SlotTable& table, std::int32_t count, std::int32_t slot,
                   std::int64_t subscript);

// Store: the value's own kind decides the field written (number for Integer,
// Real and Object; text for Char and String, and also the variant when
// `local`; variant for OleObject and WideString). The slot's kind is kept.
void store_variable(const TValue& value, bool local, SlotTable& table, std::int32_t count,
                    std::int32_t slot);
void store_variable(const TValue& value, bool local, SlotTable& table, std::int32_t count,
                    std::int32_t slot, std::int64_t subscript);

}  // namespace zenprs::interp
