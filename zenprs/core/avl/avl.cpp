/*
 * Maps strings to values, ignoring ASCII case. The byte sum of the lower-cased key picks a bucket,
 * and each bucket is a height-balanced tree. Insert rebalances on the way back up; Find walks down
 * from the root.
 */
#include "avl/avl.h"

#include <algorithm>

namespace zenprs {

void lower_ascii(std::string& s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

std::string lower_ascii_copy(std::string_view s) {
  std::string out(s);
  lower_ascii(out);
  return out;
}

namespace {

// An absent child counts as -1, so a leaf has height 0.
int height(const RBinTree* n) { return n ? n->Height : -1; }

void update(RBinTree* n) { n->Height = 1 + std::max(height(n->Left), height(n->Right)); }

RBinTree* rotate_right(RBinTree* n) {
  RBinTree* l = n->Left;
  n->Left = l->Right;
  l->Right = n;
  // n is now the child, so its height must be updated first.
  update(n);
  update(l);
  return l;
}

RBinTree* rotate_left(RBinTree* n) {
  RBinTree* r = n->Right;
  n->Right = r->Left;
  r->Left = n;
  update(n);
  update(r);
  return r;
}

RBinTree* rebalance(RBinTree* n) {
  update(n);
  int balance = height(n->Left) - height(n->Right);
  if (balance > 1) {
    // Inner-heavy case: with c, a, b inserted, a is rotated left under c, then c right, and b
    // becomes the root.
    if (height(n->Left->Left) < height(n->Left->Right)) n->Left = rotate_left(n->Left);
    return rotate_right(n);
  }
  if (balance < -1) {
    if (height(n->Right->Right) < height(n->Right->Left)) n->Right = rotate_right(n->Right);
    return rotate_left(n);
  }
  return n;
}

// Depth is bounded by the tree height (about 1.44 log2 n), so recursion is safe.
RBinTree* insert_node(RBinTree* n, RBinTree* fresh) {
  if (!n) return fresh;
  // Equal keys are kept and go left. After three equal inserts a rotation puts the second on top,
  // and Find returns that one.
  if (fresh->Key.compare(n->Key) <= 0)
    n->Left = insert_node(n->Left, fresh);
  else
    n->Right = insert_node(n->Right, fresh);
  return rebalance(n);
}

void free_tree(RBinTree* n, TAVL::Disposal dispose) {
  if (!n) return;
  free_tree(n->Left, dispose);
  free_tree(n->Right, dispose);
  n->Key.clear();
  if (dispose) dispose(n->Value);
  delete n;
}

}  // namespace

TAVL::TAVL(Disposal dispose) : dispose_(dispose) {}

TAVL::~TAVL() { clear(); }

void TAVL::clear() {
  for (RBinTree*& r : roots_) {
    free_tree(r, dispose_);
    r = nullptr;
  }
}

int TAVL::bucket_of(std::string_view key) {
  unsigned sum = 0;
  // The cast keeps bytes above 127 from counting as negative.
  for (char c : key) sum += static_cast<unsigned char>(c);
  return static_cast<int>(sum % kBuckets);
}

void TAVL::Insert(std::string& key, Value value) {
  lower_ascii(key);
  auto* fresh = new RBinTree;
  fresh->Key = key;
  fresh->Value = value;
  int b = bucket_of(key);
  roots_[b] = insert_node(roots_[b], fresh);
}

// Lower-cases the caller's string too. A missing key gives 0, the same as a stored 0.
TAVL::Value TAVL::Find(std::string& key) const {
  lower_ascii(key);
  const RBinTree* n = roots_[bucket_of(key)];
  while (n) {
    int c = key.compare(n->Key);
    if (c == 0) return n->Value;
    n = c < 0 ? n->Left : n->Right;
  }
  return 0;
}

void TAVL::insert(std::string_view key, Value value) {
  std::string k(key);
  Insert(k, value);
}

TAVL::Value TAVL::find(std::string_view key) const {
  std::string k(key);
  return Find(k);
}

}  // namespace zenprs
