// Fuzz entry: arbitrary bytes as a saved-code stream. Whatever loads is
// walked to the end and checked (every jump lands inside the list, every
// kind is one a node may have), then saved again; a list that saves must
// load back as the same list.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "code/code.h"
#include "savedcode/byte_stream.h"
#include "savedcode/saved_code.h"

namespace {

namespace sc = zenprs::savedcode;
using zenprs::CodeObject;
using zenprs::TokenTypeEdit;

void check(bool ok) {
  if (!ok) std::abort();
}

// Walks the list; the number of nodes.
std::size_t walk(const CodeObject& code) {
  std::unordered_map<const TokenTypeEdit*, std::size_t> index;
  std::size_t n = 0;
  for (const TokenTypeEdit* t = code.Head; t; t = t->Next) {
    check(index.emplace(t, n++).second);  // no cycle
    check(zenprs::is_valid_node_kind(static_cast<int>(t->Kind)));
  }
  for (const TokenTypeEdit* t = code.Head; t; t = t->Next) {
    if (!t->Jump) continue;
    auto it = index.find(t->Jump);
    check(it != index.end() && it->second >= 1);
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sc::MemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
  CodeObject* code = nullptr;
  const std::int32_t r = sc::load_code(in, 1, &code);
  if (r != sc::kOk) {
    check(code == nullptr);
    return 0;
  }
  check(code && code->Head && code->Compiled == zenprs::kCompiledFull && !code->Source);
  const std::size_t n = walk(*code);

  std::string image;
  if (sc::save_code_image(code, image) == sc::kOk) {
    sc::MemoryStream again(image);
    CodeObject* reloaded = nullptr;
    check(sc::load_code(again, 1, &reloaded) == sc::kOk);
    check(walk(*reloaded) == n);
    for (const TokenTypeEdit *a = code->Head, *b = reloaded->Head; a; a = a->Next, b = b->Next) {
      check(a->Kind == b->Kind && a->Text == b->Text && (a->Jump == nullptr) == (b->Jump == nullptr));
      check(a->Code == b->Code);  // loading already dropped the run-time caches
    }
    zenprs::destroy_code(reloaded);
  }
  zenprs::destroy_code(code);
  return 0;
}
