// The library's live casts: each gets its preset owner handle here, and a
// handle leads back to its cast (for callbacks that carry only the handle).
#pragma once
#include <cstdint>
#include <vector>

namespace lxclient {

class TCast_02;

class CastRegistry {
 public:
  // Registers a cast held in `cell`; its preset owner handle: the cell's
  // address where that fits in 32 bits, else a small number unique among
  // the live casts.
  std::int32_t add(TCast_02* cast, const void* cell);
  void remove(const TCast_02* cast);
  // The live cast whose owner handle is `owner`, or null.
  TCast_02* find_by_owner(std::int32_t owner) const;
  std::size_t size() const { return live_.size(); }

 private:
  std::vector<TCast_02*> live_;
  std::int32_t last_number_ = 0;
};

}  // namespace lxclient
