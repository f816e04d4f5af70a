// An in-memory description of a movie as the host player would know it:
// scores, the cast members placed in their frames and channels, each
// member's properties (id, variant type) and methods (id, parameter
// letters), and the scores' frame markers. Names compare case-insensitively.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zenhost {

struct PropertyDef {
  std::string name;
  std::int32_t id = 0;
  std::int32_t vartype = 3;  // OLE variant type: 2,3,11,17 Integer; 4,5 Real; 8,256 String
};

struct MethodDef {
  std::string name;
  std::int32_t id = 0;
  bool has_list = true;  // the host reports parameter letters
  std::string letters;   // i r c s o l w
};

struct MemberDef {
  std::string name;
  std::int32_t handle = 0;  // the host's handle of the member object (Owner, 10047)
  std::int32_t frame = 0;
  std::int32_t channel = 0;
  std::vector<PropertyDef> properties;
  std::vector<MethodDef> methods;

  const PropertyDef* property(std::string_view name) const;
  const MethodDef* method(std::string_view name) const;
};

struct ScoreDef {
  std::string name;
  std::int32_t handle = 0;
  std::vector<MemberDef> members;
  std::map<std::string, std::int32_t> markers;  // lower-case name -> frame
};

struct MovieModel {
  std::int32_t movie = 1;
  std::vector<ScoreDef> scores;

  ScoreDef& add_score(std::string name, std::int32_t handle);
  const ScoreDef* score(std::int32_t handle) const;
  const ScoreDef* score_by_name(std::string_view name) const;
  const MemberDef* member(std::int32_t score, std::string_view name) const;
  const MemberDef* member_at(std::int32_t score, std::int32_t frame, std::int32_t channel) const;
  const MemberDef* member_by_handle(std::int32_t handle) const;
  const MethodDef* method_by_id(std::int32_t id) const;
};

bool same_name(std::string_view a, std::string_view b);

}  // namespace zenhost
