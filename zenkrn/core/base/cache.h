// The 21 cached bases: their tables stay in memory between read-only calls
// so that a lookup touches nothing else.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "format.h"

namespace zenkrn::base {

// One slot: the base's file name in upper case (empty: the slot is free)
// and its index.
struct TBaseMemIndex {
  std::string name;
  BaseIndex index;
};

class BaseCache {
 public:
  static constexpr int kSlots = 21;

  // The cached index of the base, reading it into the lowest free slot when
  // needed. Null when the base is missing or not valid (status says which)
  // or when every slot is taken (status kOk).
  const BaseIndex* acquire(const char* path, LoadStatus* status = nullptr);
  void release(const char* path);
  void release_all();
  int used() const;

 private:
  std::array<TBaseMemIndex, kSlots> slots_;
};

}  // namespace zenkrn::base
