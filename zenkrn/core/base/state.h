// Everything the archive bases keep between calls: the cache, the
// configuration, the index listing stream.
#pragma once
#include <memory>

#include "cache.h"
#include "config.h"
#include "writer.h"

// The C interface's stream type; state.h stays free of the export header
// (files that include <windows.h> include this one too).
struct ZenStream;

namespace zenkrn::base {

struct MemoryStream;
struct ListingDeleter {
  void operator()(MemoryStream* s) const;
};

struct BaseState {
  BaseCache cache;
  Config config;
  std::unique_ptr<MemoryStream, ListingDeleter> listing;
  ZenStream* listing_ref = nullptr;  // what GetIndex hands out the address of
  FaultPlan faults;
};

}  // namespace zenkrn::base
