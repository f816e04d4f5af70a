/*
 * Finds a routine's entry by number in one of two tables, statements or functions, each indexed
 * from its first number; `slot` is for writing, `own` for reading.
 */
#include "engine/routines.h"

namespace zenprs::engine {

RoutineRegistry::Entry& RoutineRegistry::slot(std::int32_t number, bool statement) {
  if (statement && number >= kFirstStatement && number <= kLastStatement)
    return statements_[number - kFirstStatement];
  if (!statement && number >= kFirstFunction && number <= kLastFunction)
    return functions_[number - kFirstFunction];
  // Reset so that nothing written through an earlier out-of-range slot remains for `own` to
  // return.
  none_ = Entry{};
  return none_;
}

const RoutineRegistry::Entry& RoutineRegistry::own(std::int32_t number, bool statement) const {
  if (statement && number >= kFirstStatement && number <= kLastStatement)
    return statements_[number - kFirstStatement];
  if (!statement && number >= kFirstFunction && number <= kLastFunction)
    return functions_[number - kFirstFunction];
  return none_;
}

}  // namespace zenprs::engine
