/*
 * Drives the keyword table, a fixed array of buckets chosen by a key's byte sum, each holding an
 * AVL tree. Most tests fill a table and pass it to check_table, which walks the buckets and lets
 * check_subtree verify order, balance and stored heights from the leaves up. Values are given from
 * 1 upwards, because a lookup answers 0 when nothing matches. The disposal test goes through a
 * global pointer that must be set before its table is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "avl/avl.h"

namespace zenprs {
namespace {

// Checks AVL shape and heights of a subtree; returns its height.
int check_subtree(const RBinTree* n, const std::string* lo, const std::string* hi, int& nodes) {
  // An empty subtree has height -1, so a leaf comes out as 1 + max(-1, -1) = 0 and heights count
  // edges.
  if (!n) return -1;
  ++nodes;
  if (lo) {
    EXPECT_GE(n->Key, *lo);  // rotations may move an equal key to the right
  }
  if (hi) {
    EXPECT_LE(n->Key, *hi);
  }
  int l = check_subtree(n->Left, lo, &n->Key, nodes);
  int r = check_subtree(n->Right, &n->Key, hi, nodes);
  EXPECT_LE(std::abs(l - r), 1) << "unbalanced at " << n->Key;
  int h = 1 + std::max(l, r);
  EXPECT_EQ(n->Height, h) << "stale height at " << n->Key;
  return h;
}

// Returns the number of nodes reached from the roots, so a caller can detect entries lost in a
// rotation. Only each tree's left spine is checked against its bucket.
int check_table(const TAVL& t) {
  int nodes = 0;
  for (int b = 0; b < TAVL::kBuckets; ++b) {
    check_subtree(t.root(b), nullptr, nullptr, nodes);
    for (const RBinTree* n = t.root(b); n; n = n->Left) EXPECT_EQ(TAVL::bucket_of(n->Key), b);
  }
  return nodes;
}

TEST(AvlTree, StaysBalancedThroughManyInsertsInEveryOrder) {
  // Keys with equal byte sums all land in one bucket, so one tree takes
  // every insert: ascending, descending and shuffled runs.
  std::vector<std::string> keys;
  for (int i = 0; i < 2000; ++i) {
    char a = static_cast<char>('a' + i % 26), b = static_cast<char>('a' + (i / 26) % 26);
    keys.push_back(std::string{a, b} + std::to_string(i));
  }
  for (int order = 0; order < 3; ++order) {
    std::vector<std::string> k = keys;
    if (order == 1) std::reverse(k.begin(), k.end());
    // A fixed pattern of swaps, so the order is mixed but the same on each run.
    if (order == 2)
      for (std::size_t i = 0; i < k.size(); ++i) std::swap(k[i], k[(i * 7919) % k.size()]);
    TAVL t;
    for (std::size_t i = 0; i < k.size(); ++i) t.insert(k[i], static_cast<TAVL::Value>(i + 1));
    EXPECT_EQ(check_table(t), static_cast<int>(k.size()));
    for (std::size_t i = 0; i < k.size(); ++i) EXPECT_EQ(t.find(k[i]), static_cast<TAVL::Value>(i + 1));
  }
}

TEST(AvlTree, OneBucketTreeHeightIsLogarithmic) {
  TAVL t;
  // "ab", "ba" ... every permutation-like key with the same byte sum.
  int n = 0;
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b) {
      // The last two letters mirror the first two: 'a' pairs with 'z' and 'b' with 'y', 219 each,
      // so "abzy" and the other keys all sum to 438 and share the bucket of "aazz".
      std::string k{a, b, static_cast<char>('a' + 'z' - a), static_cast<char>('a' + 'z' - b)};
      t.insert(k, 1);
      ++n;
    }
  int bucket = TAVL::bucket_of("aazz");
  ASSERT_NE(t.root(bucket), nullptr);
  // Height 9 has room for 1023 nodes and height 8 for only 511, so 676 keys need at least 9 and
  // the limit leaves one spare level.
  EXPECT_LE(t.root(bucket)->Height, 10);  // 676 keys: an AVL tree is at most ~1.44 log2 n high
  EXPECT_EQ(check_table(t), n);
}

TEST(AvlTree, FindIsCaseInsensitiveAndLowerCasesTheCallersText) {
  TAVL t;
  std::string key = "Begin";
  // Insert and Find change the string they are given, so they need a variable; insert and find
  // also take literals.
  t.Insert(key, 14);
  EXPECT_EQ(key, "begin");
  std::string probe = "BEGIN";
  EXPECT_EQ(t.Find(probe), 14);
  EXPECT_EQ(probe, "begin");
  EXPECT_EQ(t.find("bEgIn"), 14);
  EXPECT_EQ(t.find("begins"), 0);
  EXPECT_EQ(t.find("begi"), 0);
}

TEST(AvlTree, EqualByteSumsShareABucketAndAreToldApart) {
  ASSERT_EQ(TAVL::bucket_of("ab"), TAVL::bucket_of("ba"));
  TAVL t;
  t.insert("ab", 1);
  t.insert("ba", 2);
  EXPECT_EQ(t.find("ab"), 1);
  EXPECT_EQ(t.find("ba"), 2);
  EXPECT_EQ(t.find("AB"), 1);
}

TEST(AvlTree, BytesAboveAsciiAreLeftAloneAndCompareUnsigned) {
  TAVL t;
  // The literal is split because a, b and c are hex digits and would otherwise be read as part of
  // the escape.
  std::string hi = "\x9d" "abc";
  std::string lo = "abc";
  t.insert(hi, 1);
  t.insert(lo, 2);
  EXPECT_EQ(t.find("\x9d" "ABC"), 1);
  EXPECT_EQ(t.find("ABC"), 2);
}

// The disposal callback is a plain function without state of its own, so it reaches the test's
// list through this pointer.
std::vector<TAVL::Value>* g_disposed = nullptr;
void record_disposal(TAVL::Value v) { g_disposed->push_back(v); }

TEST(AvlTree, DuplicatesAreKeptAndAllDisposed) {
  std::vector<TAVL::Value> disposed;
  g_disposed = &disposed;
  {
    TAVL t(record_disposal);
    t.insert("name", 1);
    t.insert("NAME", 2);
    t.insert("other", 3);
    // Equal keys are both kept, and rotations decide which one a search meets first, so either
    // value is right.
    TAVL::Value v = t.find("name");
    EXPECT_TRUE(v == 1 || v == 2);
    EXPECT_EQ(check_table(t), 3);
  }
  // The order of disposal is not promised; sorting leaves only the question whether each value
  // came exactly once.
  std::sort(disposed.begin(), disposed.end());
  EXPECT_EQ(disposed, (std::vector<TAVL::Value>{1, 2, 3}));
  g_disposed = nullptr;
}

TEST(AvlTree, ManyDuplicatesStayBalanced) {
  TAVL t;
  // Equal keys can sit on either side of each other after rotations, which is why check_subtree
  // accepts equality at both bounds.
  for (int i = 0; i < 500; ++i) t.insert("same", i + 1);
  EXPECT_EQ(check_table(t), 500);
  EXPECT_NE(t.find("same"), 0);
}

TEST(AvlTree, EmptyBucketAndEmptyTableFindNothing) {
  TAVL t;
  EXPECT_EQ(t.find("anything"), 0);
  EXPECT_EQ(t.find(""), 0);
  t.insert("x", 5);
  EXPECT_EQ(t.find("y"), 0);
  t.clear();
  EXPECT_EQ(t.find("x"), 0);
}

}  // namespace
}  // namespace zenprs
