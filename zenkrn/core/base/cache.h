// The 21 cached bases: their tables stay in memory between read-only calls
// so that a lookup touches nothing else.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "format.h"
#include "platform/file.h"

namespace zenkrn::base {

// One slot: the base's file name in upper case (empty: the slot is free),
// its index and, once an item has been copied out of it, a read handle on
// the same file, closed with the slot.
struct TBaseMemIndex {
  std::string name;
  BaseIndex index;
  platform::File file;
};

// Two base names the cache takes for one base (ASCII case ignored).
bool same_base_name(const char* a, const char* b);

class BaseCache {
 public:
  static constexpr int kSlots = 21;

  // The cached index of the base, reading it into the lowest free slot when
  // needed. Null when the base is missing or not valid (status says which)
  // or when every slot is taken (status kOk).
  const BaseIndex* acquire(const char* path, LoadStatus* status = nullptr);
  // A read handle on a cached base (opened on first use, kept until the
  // slot is released), so that copying items out of it does not reopen it
  // every time. Null when the base is not cached or the file now on disk
  // is not the one the index was read from.
  platform::File* file(const char* path);
  void release(const char* path);
  void release_all();
  int used() const;

 private:
  std::array<TBaseMemIndex, kSlots> slots_;
};

}  // namespace zenkrn::base
