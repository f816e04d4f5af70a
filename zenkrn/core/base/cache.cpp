#include "cache.h"

namespace zenkrn::base {

const BaseIndex* BaseCache::acquire(const char* path, LoadStatus* status) {
  if (status) *status = LoadStatus::kMissing;
  if (!path || !*path) return nullptr;
  const std::string key = upper_ascii(path);
  for (auto& s : slots_)
    if (!s.name.empty() && s.name == key) {
      if (status) *status = LoadStatus::kOk;
      return &s.index;
    }
  for (auto& s : slots_) {
    if (!s.name.empty()) continue;
    BaseIndex index;
    const LoadStatus st = load_index(path, index);
    if (status) *status = st;
    if (st != LoadStatus::kOk) return nullptr;
    s.index = std::move(index);
    s.name = key;
    return &s.index;
  }
  if (status) *status = LoadStatus::kOk;
  return nullptr;
}

platform::File* BaseCache::file(const char* path) {
  if (!path || !*path) return nullptr;
  const std::string key = upper_ascii(path);
  for (auto& s : slots_) {
    if (s.name.empty() || s.name != key) continue;
    if (!s.file.is_open()) {
      platform::File f = platform::File::open_read(path);
      // A file of another size is not the one the positions came from.
      if (!f.is_open() || f.size() != s.index.file_size) return nullptr;
      s.file = std::move(f);
    }
    return &s.file;
  }
  return nullptr;
}

void BaseCache::release(const char* path) {
  if (!path || !*path) return;
  const std::string key = upper_ascii(path);
  for (auto& s : slots_)
    if (!s.name.empty() && s.name == key) {
      s.name.clear();
      s.index = BaseIndex();
      s.file.close();
    }
}

void BaseCache::release_all() {
  for (auto& s : slots_) {
    s.name.clear();
    s.index = BaseIndex();
    s.file.close();
  }
}

int BaseCache::used() const {
  int n = 0;
  for (const auto& s : slots_) n += !s.name.empty();
  return n;
}

}  // namespace zenkrn::base
