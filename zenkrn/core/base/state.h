// Everything the archive bases keep between calls: the cache, the
// configuration, the index listing stream.
#pragma once
#include <memory>

#include "cache.h"
#include "config.h"
#include "writer.h"

struct IStream;

namespace zenkrn::base {

// Releases the kernel's reference to the listing.
struct ListingDeleter {
  void operator()(IStream* s) const;
};

struct BaseState {
  BaseCache cache;
  Config config;
  std::unique_ptr<IStream, ListingDeleter> listing;
  IStream* listing_ref = nullptr;  // what GetIndex hands out the address of
  FaultPlan faults;
};

}  // namespace zenkrn::base
