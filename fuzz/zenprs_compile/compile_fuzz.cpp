// Feeds arbitrary bytes to the compiler as a script. The first byte picks
// the compile's options (globals permission, header-only, owner, score);
// the rest is the source. Every list the compile leaves is walked and its
// invariants checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "code/code.h"
#include "compiler/compiler.h"
#include "compiler/constants.h"
#include "compile_host.h"

namespace {

using namespace zenprs;

zenhost::MovieModel model() {
  zenhost::MovieModel m;
  m.movie = 3;
  auto& main = m.add_score("main", 10);
  zenhost::MemberDef c{"c", 501, 1, 1, {}, {}};
  c.properties = {{"v", 1, 3}, {"s", 2, 8}, {"r", 3, 5}, {"x", 4, 9}};
  c.methods = {{"m", 11, true, "is"}, {"n", 12, true, ""}, {"k", 13, false, ""}, {"all", 14, true, "ircsolwx"}};
  main.members.push_back(c);
  main.members.push_back(zenhost::MemberDef{"me", 502, 2, 2, {{"v", 1, 3}}, {{"m", 11, true, "i"}}});
  main.markers["mark"] = 5;
  auto& other = m.add_score("other", 20);
  other.members.push_back(zenhost::MemberDef{"d", 601, 3, 3, {{"v", 1, 3}}, {}});
  return m;
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void check_list(const TokenTypeEdit* head, std::size_t source_length) {
  std::size_t count = 0;
  for (const TokenTypeEdit* n = head; n; n = n->Next) {
    ++count;
    check(is_valid_node_kind(static_cast<int>(n->Kind)));
    check(n->StartPos >= 0 && n->StartPos <= n->EndPos);
    check(static_cast<std::size_t>(n->EndPos) <= source_length + 1);
    if (n->Jump) {
      // Jumps point forward into the same list.
      const TokenTypeEdit* t = n->Next;
      while (t && t != n->Jump) t = t->Next;
      check(t == n->Jump);
    }
  }
  check(count == list_length(head));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One compile state for the whole run, as in the library.
  static CompileState* st = new CompileState;
  static zenhost::CompileHost* host = [] {
    add_string_constant(st->constants, "text", "constant text");
    add_real_constant(st->constants, "half", 0.5);
    return new zenhost::CompileHost(*st, model());
  }();
  if (size == 0) return 0;
  std::uint8_t flags = data[0];
  std::string src(reinterpret_cast<const char*>(data + 1), size - 1);
  CodeObject* code = create_code((flags & 4) ? 502 : 0, std::string_view(src));
  CompileParams p = host->params((flags & 8) ? 20 : 10, flags & 1, flags & 2);
  if (flags & 16) p.host = nullptr;
  try {
    CompileOutcome r = compile_code(*st, *code, p);
    check(r.ok == (r.position == -1));
    check(r.message.size() <= 255);
    if (r.ok && !p.header_only) check(code->Compiled == kCompiledFull);
    if (!r.ok) check(code->Head == nullptr && code->Compiled == 0);
    check_list(code->Head, code->Source->text.size());
    // The same text once more through the list-returning form.
    TokenTypeEdit* list = nullptr;
    compile_source(*st, *code, p, &list);
    check_list(list, code->Source->text.size());
    free_list(list);
  } catch (const E_ParseTimeError&) {
    check(false);  // every object here has a source
  }
  host->requests.clear();
  host->hints.clear();
  destroy_code(code);
  return 0;
}
