// Slot tables: the records that hold a run's local variables or a movie's
// global variables. A table made for n declared slots has n + 2 records,
// numbered 0 to n + 1; variables use numbers from 1, an array as many
// consecutive slots as it has elements, its kind in the first one only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "interp/run_time_error.h"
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
  std::int32_t records() const noexcept { return slots_ ? record_count() : 0; }
  // Releases every record's string and variant and frees the table.
  void reset() noexcept;

  // Record `index` of a table with `count` slots declared so far; raises
  // "Invalid variable index" (1002) unless 0 <= index <= count + 1 and the
  // record exists.
  // Inline: every variable access of a run goes through here.
  TValue& at(std::int64_t index, std::int32_t count) {
    if (index < 0 || index > std::int64_t{count} + 1 || index >= records())
      raise_run_error(kErrInvalidVariableIndex);
    return slots_[index];
  }

  // Every record, for walks that do not depend on the declared count.
  TValue* begin() noexcept { return slots_; }
  const TValue* begin() const noexcept { return slots_; }
  TValue* end() noexcept { return slots_ + records(); }

  // The count sits in a header of this many bytes before record 0 (the
  // allocation's alignment, so the records stay aligned).
  static constexpr std::size_t kHeader =
      alignof(std::max_align_t) > sizeof(std::int32_t) ? alignof(std::max_align_t) : sizeof(std::int32_t);

 private:
  std::int32_t record_count() const noexcept {
    return *reinterpret_cast<const std::int32_t*>(reinterpret_cast<const unsigned char*>(slots_) - kHeader);
  }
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
  // A subscript this far out addresses no table; -1 keeps the sum from
  // overflowing and is refused like any other slot outside the table.
  constexpr std::int64_t kFar = std::int64_t{1} << 40;
  if (subscript > kFar || subscript < -kFar) return -1;
  return std::int64_t{slot} + subscript - 1;
}

// Load: the result takes the kind stored in the variable's first slot and,
// from the addressed slot, the field that kind uses (number for Integer,
// Real and Object; text for Char and String; variant for OleObject and
// WideString; nothing else for other kinds).
inline void load_from(TValue& result, ValueKind kind, const TValue& from) {
  result.kind = kind;
  switch (kind) {
    case ValueKind::Integer:
    case ValueKind::Real:
    case ValueKind::Object: result.number = from.number; break;
    case ValueKind::Char:
    case ValueKind::String: result.text = from.text; break;
    case ValueKind::OleObject:
    case ValueKind::WideString: result.variant = from.variant; break;
    default: break;
  }
}

inline void load_variable(TValue& result, SlotTable& table, std::int32_t count, std::int32_t slot) {
  const TValue& s = table.at(slot, count);
  load_from(result, s.kind, s);
}

inline void load_variable(TValue& result, SlotTable& table, std::int32_t count, std::int32_t slot,
                          std::int64_t subscript) {
  const TValue& element = table.at(element_slot(slot, subscript), count);
  ValueKind kind = table.at(slot, count).kind;
  load_from(result, kind, element);
}

// Store: the value's own kind decides the field written (number for Integer,
// Real and Object; text for Char and String, and also the variant when
// `local`; variant for OleObject and WideString). The slot's kind is kept.
inline void store_into(TValue& slot, const TValue& value, bool local) {
  switch (value.kind) {
    case ValueKind::Integer:
    case ValueKind::Real:
    case ValueKind::Object: slot.number = value.number; break;
    case ValueKind::Char:
    case ValueKind::String:
      slot.text = value.text;
      if (local) slot.variant = value.variant;
      break;
    case ValueKind::OleObject:
    case ValueKind::WideString: slot.variant = value.variant; break;
    default: break;
  }
}

inline void store_variable(const TValue& value, bool local, SlotTable& table, std::int32_t count,
                           std::int32_t slot) {
  store_into(table.at(slot, count), value, local);
}

inline void store_variable(const TValue& value, bool local, SlotTable& table, std::int32_t count,
                           std::int32_t slot, std::int64_t subscript) {
  table.at(slot, count);  // the variable itself must be inside the table too
  store_into(table.at(element_slot(slot, subscript), count), value, local);
}

}  // namespace zenprs::interp
