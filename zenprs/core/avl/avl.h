// TAVL: the compiler's name table. 256 buckets (byte sum of the key modulo
// 256), each an AVL tree keyed by lower-cased strings. Equal keys are kept
// (the newer one goes left, as if smaller), so a table may hold a name twice;
// Find answers with the first equal node met on the way down.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zenprs {

// ASCII-only lower-casing, the way names are compared everywhere in the
// compiler (bytes of 128 and above are left alone).
void lower_ascii(std::string& s);
std::string lower_ascii_copy(std::string_view s);

struct RBinTree {
  std::int32_t Height = 0;  // 0 for a leaf; an empty subtree counts as -1
  std::intptr_t Value = 0;  // a number, or a pointer to an entry the table owns
  std::string Key;          // lower case
  RBinTree* Left = nullptr;   // keys <= Key
  RBinTree* Right = nullptr;  // keys > Key
};

class TAVL {
 public:
  using Value = std::intptr_t;
  using Disposal = void (*)(Value);

  static constexpr int kBuckets = 256;

  explicit TAVL(Disposal dispose = nullptr);
  ~TAVL();
  TAVL(const TAVL&) = delete;
  TAVL& operator=(const TAVL&) = delete;

  // Both lower-case the caller's string in place (the scanner relies on
  // that for identifier texts).
  void Insert(std::string& key, Value value);
  Value Find(std::string& key) const;

  // Convenience forms that leave the caller's text alone.
  void insert(std::string_view key, Value value);
  Value find(std::string_view key) const;

  // Frees every node, disposing of the values; the table is empty after.
  void clear();

  static int bucket_of(std::string_view lower_key);
  const RBinTree* root(int bucket) const { return roots_[bucket]; }

 private:
  Disposal dispose_;
  RBinTree* roots_[kBuckets] = {};
};

}  // namespace zenprs
