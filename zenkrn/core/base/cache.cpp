#include "cache.h"

#include "journal.h"

namespace zenkrn::base {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// key is a slot's upper-case name; compared without building a copy of
// path (every lookup and extraction asks).
bool matches(const std::string& key, const char* path) {
  if (key.empty()) return false;
  std::size_t i = 0;
  for (; i < key.size(); ++i)
    if (!path[i] || upper(path[i]) != key[i]) return false;
  return path[i] == '\0';
}

}  // namespace

bool same_base_name(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (upper(*a) != upper(*b)) return false;
  return *a == *b;
}

const BaseIndex* BaseCache::acquire(const char* path, LoadStatus* status) {
  if (status) *status = LoadStatus::kMissing;
  if (!path || !*path) return nullptr;
  for (auto& s : slots_)
    if (matches(s.name, path)) {
      if (status) *status = LoadStatus::kOk;
      return &s.index;
    }
  for (auto& s : slots_) {
    if (!s.name.empty()) continue;
    // A writer that did not finish left a journal: its base is put back
    // first, and is not read while a writer holds it.
    if (!settle(path)) {
      if (status) *status = LoadStatus::kBroken;
      return nullptr;
    }
    BaseIndex index;
    const LoadStatus st = load_index(path, index);
    if (status) *status = st;
    if (st != LoadStatus::kOk) return nullptr;
    s.index = std::move(index);
    s.name = upper_ascii(path);
    return &s.index;
  }
  if (status) *status = LoadStatus::kOk;
  return nullptr;
}

platform::File* BaseCache::file(const char* path) {
  if (!path || !*path) return nullptr;
  for (auto& s : slots_) {
    if (!matches(s.name, path)) continue;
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
  for (auto& s : slots_)
    if (matches(s.name, path)) {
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
