// Shared helpers for the compiler tests: a compile state, a compile host
// with a small movie, and a compile of a source text into a code object.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "code/code.h"
#include "compiler/compiler.h"
#include "compile_host.h"

namespace zenprs::testing {

// Owns a code object through `CodePtr`. `Running` is cleared first, so `destroy_code` never sees
// an object still marked as running.
struct CodeDeleter {
  void operator()(CodeObject* c) const {
    if (c) {
      c->Running = 0;
      destroy_code(c);
    }
  }
};
using CodePtr = std::unique_ptr<CodeObject, CodeDeleter>;

// One scanned or compiled node, flattened for comparison.
struct NodeView {
  NodeKind kind;
  std::int32_t code;
  double value;
  std::string text;
  int start;
  int end;
};

// The pointers are borrowed from the code object and dangle once it is recompiled or replaced. A
// null head gives an empty vector.
inline std::vector<const TokenTypeEdit*> nodes_of(const TokenTypeEdit* head) {
  std::vector<const TokenTypeEdit*> v;
  for (; head; head = head->Next) v.push_back(head);
  return v;
}

inline std::vector<NodeKind> kinds_of(const TokenTypeEdit* head) {
  std::vector<NodeKind> v;
  for (; head; head = head->Next) v.push_back(head->Kind);
  return v;
}

// Index of a node in its list, -1 when absent (for Jump checks).
inline int index_in(const TokenTypeEdit* head, const TokenTypeEdit* target) {
  // A null target gives -1 as well, because the loop ends before a null node is compared.
  int i = 0;
  for (; head; head = head->Next, ++i)
    if (head == target) return i;
  return -1;
}

class CompilerTest : public ::testing::Test {
 protected:
  static constexpr std::int32_t kScore = 100;
  static constexpr std::int32_t kOtherScore = 200;

  CompilerTest() : host(st, make_model()) {}

  // Cast members list name, id, frame and channel, then their properties and methods. Tests rely
  // on these numbers: `Cast1` sits at frame 3, channel 4.
  static zenhost::MovieModel make_model() {
    zenhost::MovieModel m;
    m.movie = 7;
    auto& main = m.add_score("Main", kScore);
    zenhost::MemberDef cast1{"Cast1", 5001, 3, 4, {}, {}};
    cast1.properties = {{"Visible", 11, 3}, {"Caption", 12, 8}, {"Alpha", 13, 5}, {"Data", 14, 12}};
    cast1.methods = {{"Play", 21, true, "is"}, {"Stop", 22, true, ""}, {"Any", 23, false, ""},
                     {"Mixed", 24, true, "rclox"}};
    main.members.push_back(cast1);
    main.members.push_back(zenhost::MemberDef{"Button", 5002, 1, 2, {{"Visible", 11, 3}}, {}});
    main.markers["intro"] = 12;
    auto& other = m.add_score("Other", kOtherScore);
    other.members.push_back(zenhost::MemberDef{"Pic", 6001, 9, 8, {{"Left", 31, 5}}, {}});
    return m;
  }

  // Clears the host's records first, so tests count the requests of this compile only. Replacing
  // `code` destroys the previous object and its nodes, while the host's global tables stay.
  CompileOutcome compile(const std::string& src, bool globals = false, std::int32_t owner = 0,
                         std::int32_t score = kScore) {
    host.requests.clear();
    host.hints.clear();
    host.releases = 0;
    code.reset(create_code(owner, src.c_str()));
    return compile_code(st, *code, host.params(score, globals));
  }

  const TokenTypeEdit* head() const { return code ? code->Head : nullptr; }

  // `st` must be declared before `host`, whose constructor receives it. `code` comes last and is
  // therefore destroyed first.
  CompileState st;
  zenhost::CompileHost host;
  CodePtr code;
};

}  // namespace zenprs::testing
