/*
 * Keeps a movie's parameter stack, a doubly linked list whose entries the interpret object owns,
 * along with its globals and the release of a run's locals.
 */
#include "interp/interpret_object.h"

#include "interp/host_values.h"

namespace zenprs::interp {
namespace {

void link_on_top(TInterpretObject& object, TStackValue* entry) {
  entry->older = object.stackTop;
  if (object.stackTop) object.stackTop->newer = entry;
  object.stackTop = entry;
}

}  // namespace

TInterpretObject::~TInterpretObject() { free_stack(*this); }

void push_value(TInterpretObject& object, const TValue& value) {
  auto* entry = new TStackValue{value, nullptr, nullptr};
  link_on_top(object, entry);
}

void push_value(TInterpretObject& object, TValue&& value) {
  auto* entry = new TStackValue{std::move(value), nullptr, nullptr};
  link_on_top(object, entry);
}

bool pop_value(TInterpretObject& object, TValue& out) {
  TStackValue* top = object.stackTop;
  if (!top) return false;
  object.stackTop = top->older;
  // The new top must forget the entry that is about to be deleted.
  if (object.stackTop) object.stackTop->newer = nullptr;
  out = std::move(top->value);
  delete top;
  return true;
}

void free_stack(TInterpretObject& object) noexcept {
  while (TStackValue* top = object.stackTop) {
    object.stackTop = top->older;
    delete top;
  }
}

void reset_globals(TInterpretObject& object, std::int32_t global_slots) {
  // Code without global slots leaves the movie's existing globals as they are.
  if (global_slots <= 0) return;
  object.globals.reset();
  object.globalCount = 0;
  object.globals = SlotTable(global_slots);
}

void erase_interpret_object(TInterpretObject*& object) noexcept {
  if (!object) return;
  object->useCount = 0;
  object->globals.reset();
  object->globalCount = 0;
  free_stack(*object);
  delete object;
  object = nullptr;
}

void write_back_and_release(SlotTable& locals, std::int32_t count) noexcept {
  // Slots 0 to count + 1 are visited: a count of 3 covers indices 0 to 4. The sum is 64-bit so
  // that the largest count cannot overflow.
  std::int64_t last = std::int64_t{count} + 1;
  std::int64_t index = 0;
  for (TValue& slot : locals) {
    if (index++ > last) break;
    if (slot.ref) write_back(slot, *slot.ref);
  }
  // The locals go only after the loop, since write_back still reads their values.
  locals.reset();
}

}  // namespace zenprs::interp
