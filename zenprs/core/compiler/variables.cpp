/*
 * Hands out consecutive slot numbers to variables and finds them again by name or by first slot,
 * with a registry that owns further tables by handle.
 */
#include "compiler/variables.h"

namespace zenprs {

void VarTable::clear() {
  used_ = 0;
  vars_.clear();
  by_name_.clear();
  by_slot_.clear();
}

std::int32_t VarTable::find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? 0 : it->second;
}

// The pointer leads into vars_, so a later declare or clear can invalidate it.
const valuetype* VarTable::entry(std::int32_t slot) const {
  auto it = by_slot_.find(slot);
  return it == by_slot_.end() ? nullptr : &vars_[it->second];
}

std::int32_t VarTable::declare(std::string_view name, std::uint8_t type, std::int32_t count,
                               std::int32_t index_start, std::int32_t n) {
  // Subtracting on the right avoids the overflow that used_ + n could cause. On an empty table an
  // array of 5 slots gets slot 1, and the next variable gets slot 6.
  if (n <= 0 || n > kMaxSlots - used_) return 0;
  std::int32_t slot = used_ + 1;
  valuetype v;
  v.Name = std::string(name);
  v.Type = type;
  v.Count = count;
  v.IndexStart = index_start;
  vars_.push_back(std::move(v));
  by_slot_.emplace(slot, vars_.size() - 1);
  // Empty names (never produced by the parser) are not indexed.
  if (!name.empty()) by_name_.emplace(std::string(name), slot);
  used_ += n;
  return slot;
}

std::int32_t GlobalTableRegistry::create() {
  // Handles are never 0 and never reused while the registry lives.
  std::int32_t h = next_++;
  if (next_ <= 0) next_ = 0x10000;
  tables_[h] = std::make_unique<VarTable>();
  return h;
}

void GlobalTableRegistry::erase(std::int32_t handle) { tables_.erase(handle); }

VarTable* GlobalTableRegistry::get(std::int32_t handle) const {
  auto it = tables_.find(handle);
  return it == tables_.end() ? nullptr : it->second.get();
}

}  // namespace zenprs
