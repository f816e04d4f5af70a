// Variable entries and the two variable tables (the compile's locals and a
// movie's globals).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zenprs {

// Compile-time types; also the value type codes of the language.
enum VarType : std::uint8_t {
  kTypeNone = 0,  // no fixed type: accepted wherever a value is expected
  kTypeInteger = 1,
  kTypeReal = 2,
  kTypeChar = 3,
  kTypeString = 4,
  kTypeObject = 5,
  kTypeOleObject = 6,
  kTypeWideString = 7,
};

// A variable, a compile-time value or a named constant.
struct valuetype {
  std::int32_t Count = 0;       // -1 scalar, else the number of elements
  std::int32_t IndexStart = 0;  // always 1 for arrays
  std::string Name;             // lower case, trimmed
  std::uint8_t Type = kTypeNone;
  std::int32_t IntValue = 0;
  double RealValue = 0.0;
  char CharValue = 0;
  std::string StrValue;
};

// A table of slots numbered from 1. A scalar takes one slot, an array
// IndexTo consecutive slots of which only the first carries the entry.
// Names are unique within a table (declaring refuses duplicates), so an
// index by name answers lookups without walking the slots; growth is by
// exactly the slots a declaration needs.
class VarTable {
 public:
  // Upper bound on the slots of one table, so that a script cannot make
  // the compile or a later run allocate without limit.
  static constexpr std::int32_t kMaxSlots = 1 << 20;

  std::int32_t used() const { return used_; }
  std::int32_t capacity() const { return used_; }

  void clear();

  // Slot of the variable with that (lower-case) name, 0 when absent.
  std::int32_t find(std::string_view name) const;

  // The entry whose first slot is slot, or null (further array slots and
  // slots out of range have none).
  const valuetype* entry(std::int32_t slot) const;

  // Appends a variable of n slots and returns its slot; 0 when the table
  // would exceed kMaxSlots.
  std::int32_t declare(std::string_view name, std::uint8_t type, std::int32_t count,
                       std::int32_t index_start, std::int32_t n);

 private:
  std::int32_t used_ = 0;
  std::vector<valuetype> vars_;
  std::unordered_map<std::string, std::int32_t> by_name_;  // name -> slot
  std::map<std::int32_t, std::size_t> by_slot_;            // slot -> vars_ index
};

// The global-variable tables the host holds by 32-bit handle.
class GlobalTableRegistry {
 public:
  std::int32_t create();
  void erase(std::int32_t handle);
  VarTable* get(std::int32_t handle) const;

 private:
  std::int32_t next_ = 0x10000;
  std::unordered_map<std::int32_t, std::unique_ptr<VarTable>> tables_;
};

}  // namespace zenprs
