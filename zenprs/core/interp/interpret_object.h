// The per-movie interpret object (global variables and the parameter stack)
// and the parameter stack's operations. The host holds the object as an
// opaque pointer from CreateInterpretObject to EraseInterpretObject.
#pragma once
#include <cstdint>

#include "interp/slots.h"
#include "interp/value.h"

namespace zenprs::interp {

struct TStackValue {
  TValue value;
  TStackValue* older = nullptr;  // pushed just before this one
  TStackValue* newer = nullptr;  // pushed just after this one
};

// Four fields in this order (32 bits each in the 32-bit library; the two
// pointers take the native width elsewhere).
struct TInterpretObject {
  std::int32_t useCount = 0;     // runs of this movie now active
  SlotTable globals;             // the movie's global variables, or none
  std::int32_t globalCount = 0;  // global slots declared so far
  TStackValue* stackTop = nullptr;

  TInterpretObject() = default;
  TInterpretObject(const TInterpretObject&) = delete;
  TInterpretObject& operator=(const TInterpretObject&) = delete;
  ~TInterpretObject();
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(TInterpretObject) == 16, "interpret object layout");
#endif

// Pushes a value: all fields copied (or moved), including `ref`.
void push_value(TInterpretObject& object, const TValue& value);
void push_value(TInterpretObject& object, TValue&& value);
// Pops the newest entry into `out` (all fields); false on an empty stack.
bool pop_value(TInterpretObject& object, TValue& out);
// Frees every entry of the parameter stack.
void free_stack(TInterpretObject& object) noexcept;

// A run started with the reset flag, for code whose GlobalSlots is above 0
// (otherwise nothing happens): the old global table is released, a fresh one
// of `global_slots` + 2 records takes its place, the declared count is 0.
void reset_globals(TInterpretObject& object, std::int32_t global_slots);

// EraseInterpretObject's work: everything the object holds is released,
// the object freed and the caller's pointer set to null.
void erase_interpret_object(TInterpretObject*& object) noexcept;

// The end of a run's local table: every slot from 0 to count + 1 whose
// `ref` is set writes its final value into the host's VARIANT (Integer as a
// 32-bit integer truncated, Real as a double, Char and String as the
// widened text; other kinds write nothing), then the table is released.
void write_back_and_release(SlotTable& locals, std::int32_t count) noexcept;

}  // namespace zenprs::interp
