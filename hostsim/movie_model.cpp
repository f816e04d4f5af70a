/*
 * Answers lookups in the in-memory movie by walking its vectors in order and handing back a
 * pointer to the first match, or null when nothing matches. Lookups within a score resolve its
 * handle first, and an unknown handle ends them with null. The pointers lead into the model's own
 * vectors, so adding to those can leave earlier results dangling.
 */
#include "movie_model.h"

namespace zenhost {

// Folds A to Z whatever the locale ('M' equals 'm'); other bytes must match exactly. The size
// check lets one index serve both strings.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lo = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lo(a[i]) != lo(b[i])) return false;
  }
  return true;
}

const PropertyDef* MemberDef::property(std::string_view n) const {
  for (const auto& p : properties)
    if (same_name(p.name, n)) return &p;
  return nullptr;
}

const MethodDef* MemberDef::method(std::string_view n) const {
  for (const auto& m : methods)
    if (same_name(m.name, n)) return &m;
  return nullptr;
}

// The reference dies when a later add_score reallocates the vector. Duplicates are not refused;
// lookups then find the earlier score.
ScoreDef& MovieModel::add_score(std::string name, std::int32_t handle) {
  scores.push_back(ScoreDef{std::move(name), handle, {}, {}});
  return scores.back();
}

const ScoreDef* MovieModel::score(std::int32_t handle) const {
  for (const auto& s : scores)
    if (s.handle == handle) return &s;
  return nullptr;
}

const ScoreDef* MovieModel::score_by_name(std::string_view n) const {
  for (const auto& s : scores)
    if (same_name(s.name, n)) return &s;
  return nullptr;
}

const MemberDef* MovieModel::member(std::int32_t score_handle, std::string_view n) const {
  const ScoreDef* s = score(score_handle);
  if (!s) return nullptr;
  for (const auto& m : s->members)
    if (same_name(m.name, n)) return &m;
  return nullptr;
}

const MemberDef* MovieModel::member_at(std::int32_t score_handle, std::int32_t frame,
                                       std::int32_t channel) const {
  const ScoreDef* s = score(score_handle);
  if (!s) return nullptr;
  for (const auto& m : s->members)
    if (m.frame == frame && m.channel == channel) return &m;
  return nullptr;
}

const MemberDef* MovieModel::member_by_handle(std::int32_t handle) const {
  for (const auto& s : scores)
    for (const auto& m : s.members)
      if (m.handle == handle) return &m;
  return nullptr;
}

// Ids are unique per member, not per movie, so for a shared id the first member in score order
// wins.
const MethodDef* MovieModel::method_by_id(std::int32_t id) const {
  for (const auto& s : scores)
    for (const auto& m : s.members)
      for (const auto& d : m.methods)
        if (d.id == id) return &d;
  return nullptr;
}

}  // namespace zenhost
