#include "interp/slots.h"

#include <cstddef>
#include <new>

#include "interp/run_time_error.h"

namespace zenprs::interp {
namespace {

constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(std::int32_t)
                                    ? alignof(std::max_align_t)
                                    : sizeof(std::int32_t);
static_assert(kHeader % alignof(TValue) == 0, "records stay aligned");

std::int32_t& record_count(TValue* slots) {
  return *reinterpret_cast<std::int32_t*>(reinterpret_cast<unsigned char*>(slots) - kHeader);
}

void load_from(TValue& result, ValueKind kind, const TValue& from) {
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

void store_into(TValue& slot, const TValue& value, bool local) {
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

}  // namespace

SlotTable::SlotTable(std::int32_t declared_slots) {
  if (declared_slots <= 0) return;
  std::size_t records = static_cast<std::size_t>(declared_slots) + 2;
  if (records > (static_cast<std::size_t>(PTRDIFF_MAX) - kHeader) / sizeof(TValue) ||
      records > 0x7fffffff)
    raise_other_error("Out of memory");
  void* block = ::operator new(kHeader + records * sizeof(TValue), std::nothrow);
  if (!block) raise_other_error("Out of memory");
  auto* slots = reinterpret_cast<TValue*>(static_cast<unsigned char*>(block) + kHeader);
  for (std::size_t i = 0; i < records; ++i) new (slots + i) TValue();
  slots_ = slots;
  record_count(slots_) = static_cast<std::int32_t>(records);
}

SlotTable& SlotTable::operator=(SlotTable&& other) noexcept {
  if (this != &other) {
    reset();
    slots_ = other.slots_;
    other.slots_ = nullptr;
  }
  return *this;
}

std::int32_t SlotTable::records() const noexcept {
  return slots_ ? record_count(slots_) : 0;
}

void SlotTable::reset() noexcept {
  if (!slots_) return;
  std::int32_t n = record_count(slots_);
  for (std::int32_t i = 0; i < n; ++i) slots_[i].~TValue();
  ::operator delete(reinterpret_cast<unsigned char*>(slots_) - kHeader);
  slots_ = nullptr;
}

TValue& SlotTable::at(std::int64_t index, std::int32_t count) {
  if (index < 0 || index > std::int64_t{count} + 1 || index >= records())
    raise_run_error(kErrInvalidVariableIndex);
  return slots_[index];
}

void declare_variable(SlotTable& table, std::int32_t& count, ValueKind kind, std::int32_t elements) {
  std::int64_t last = std::int64_t{count} + elements;
  if (elements < 1 || count < 0 || last > std::int64_t{table.records()} - 2)
    raise_run_error(kErrInvalidVariableIndex);
  table.at(std::int64_t{count} + 1, count).kind = kind;
  count = static_cast<std::int32_t>(last);
}

void load_variable(TValue& result, SlotTable& table, std::int32_t count, std::int32_t slot) {
  const TValue& s = table.at(slot, count);
  load_from(result, s.kind, s);
}

void load_variable(TValue& result, SlotTable& table, std::int32_t count, std::int32_t slot,
                   std::int64_t subscript) {
  const TValue& element = table.at(element_slot(slot, subscript), count);
  ValueKind kind = table.at(slot, count).kind;
  load_from(result, kind, element);
}

void store_variable(const TValue& value, bool local, SlotTable& table, std::int32_t count,
                    std::int32_t slot) {
  store_into(table.at(slot, count), value, local);
}

void store_variable(const TValue& value, bool local, SlotTable& table, std::int32_t count,
                    std::int32_t slot, std::int64_t subscript) {
  table.at(slot, count);  // the variable itself must be inside the table too
  store_into(table.at(element_slot(slot, subscript), count), value, local);
}

}  // namespace zenprs::interp
