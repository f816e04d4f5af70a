/*
 * Allocates, moves and frees the slot tables and declares variables in them. A table is one block:
 * a header with the record count, then the records, with slots_ pointing at record 0.
 */
#include "interp/slots.h"

#include <cstddef>
#include <new>

#include "interp/run_time_error.h"

namespace zenprs::interp {
namespace {

constexpr std::size_t kHeader = SlotTable::kHeader;
static_assert(kHeader % alignof(TValue) == 0, "records stay aligned");

std::int32_t& count_header(TValue* slots) {
  return *reinterpret_cast<std::int32_t*>(reinterpret_cast<unsigned char*>(slots) - kHeader);
}

}  // namespace

SlotTable::SlotTable(std::int32_t declared_slots) {
  if (declared_slots <= 0) return;
  std::size_t records = static_cast<std::size_t>(declared_slots) + 2;
  // Dividing the limit avoids a product that could overflow; the second test keeps the count
  // within the 32-bit header.
  if (records > (static_cast<std::size_t>(PTRDIFF_MAX) - kHeader) / sizeof(TValue) ||
      records > 0x7fffffff)
    raise_other_error("Out of memory");
  void* block = ::operator new(kHeader + records * sizeof(TValue), std::nothrow);
  if (!block) raise_other_error("Out of memory");
  auto* slots = reinterpret_cast<TValue*>(static_cast<unsigned char*>(block) + kHeader);
  for (std::size_t i = 0; i < records; ++i) new (slots + i) TValue();
  slots_ = slots;
  count_header(slots_) = static_cast<std::int32_t>(records);
}

SlotTable& SlotTable::operator=(SlotTable&& other) noexcept {
  if (this != &other) {
    reset();
    slots_ = other.slots_;
    other.slots_ = nullptr;
  }
  return *this;
}


void SlotTable::reset() noexcept {
  if (!slots_) return;
  // The header lies in the block being freed, so the count is read first.
  std::int32_t n = count_header(slots_);
  for (std::int32_t i = 0; i < n; ++i) slots_[i].~TValue();
  ::operator delete(reinterpret_cast<unsigned char*>(slots_) - kHeader);
  slots_ = nullptr;
}


void declare_variable(SlotTable& table, std::int32_t& count, ValueKind kind, std::int32_t elements) {
  // Added in 64 bits so that a huge element count cannot wrap past the check. A table made for 3
  // slots has 5 records, so last may reach 3.
  std::int64_t last = std::int64_t{count} + elements;
  if (elements < 1 || count < 0 || last > std::int64_t{table.records()} - 2)
    raise_run_error(kErrInvalidVariableIndex);
  // Slot count + 1 is the highest index at() accepts, so this works before count is raised.
  table.at(std::int64_t{count} + 1, count).kind = kind;
  count = static_cast<std::int32_t>(last);
}

}  // namespace zenprs::interp
