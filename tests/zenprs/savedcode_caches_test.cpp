// Saved code never carries what a run cached in its list: a list saved
// after a run, loaded into another session, asks its host again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine_fixture.h"
#include "savedcode/byte_stream.h"
#include "savedcode/saved_code.h"

namespace zenprs::testing {
namespace {

namespace sc = savedcode;

int count_of(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}

TEST_F(EngineTest, SavingAfterARunWritesTheListAsCompiled) {
  // A cast-member object, a score reference, an object-variable member and
  // one rewritten by keep-alias: every run-time cache the engine has.
  const char* src =
      "var o : object;\n"
      "begin o := Cast1; o.visible := 1; Other!Pic.Left := 2;\n"
      "  zp.beginkeepalias(); o.caption := \"x\" end.";
  EngineCode fresh = compile(src);
  sc::MemoryStream compiled;
  ASSERT_EQ(sc::save_code(compiled, fresh.get()), sc::kOk);

  EngineCode ran = compile(src);
  Outcome r = run(ran.get());
  ASSERT_EQ(r.result, 1) << r.message;
  bool aliased = false;
  for (const TokenTypeEdit* n = ran->Head; n; n = n->Next) aliased |= n->RunTimeAlias;
  ASSERT_TRUE(aliased) << "the run rewrote o.caption";
  sc::MemoryStream after_run;
  ASSERT_EQ(sc::save_code(after_run, ran.get()), sc::kOk);
  EXPECT_EQ(after_run.bytes(), compiled.bytes());

  // The loaded list resolves every name again.
  after_run.seek(0);
  CodeObject* raw = nullptr;
  ASSERT_EQ(sc::load_code(after_run, 0, &raw), sc::kOk);
  EngineCode loaded(raw);
  host.log.clear();
  r = run(loaded.get());
  ASSERT_EQ(r.result, 1) << r.message;
  EXPECT_EQ(count_of(host.log, "cast member cast1"), 1);
  EXPECT_EQ(count_of(host.log, "resolve property visible"), 1);
  EXPECT_EQ(count_of(host.log, "resolve property caption"), 1);
}

// A file written elsewhere may still hold caches: loading drops them.
TEST(SavedCodeCaches, LoadingClearsCachesAFileCarries) {
  struct Row {
    NodeKind kind;
    std::int32_t code;
    double value;
    std::int32_t want_code;
    double want_value;
  };
  const Row rows[] = {
      {NodeKind::CastObject, 0x5001, 0, 0, 0},    {NodeKind::ScoreRef, 200, 0, 0, 0},
      {NodeKind::ObjMember, 11, 5001, 0, 0},      {NodeKind::Property, 11, 3, 11, 3},
      {NodeKind::Number, 7, 2.5, 7, 2.5},
  };
  CodeObject source;
  TokenTypeEdit** tail = &source.Head;
  for (const Row& r : rows) {
    *tail = new TokenTypeEdit;
    (*tail)->Kind = r.kind;
    tail = &(*tail)->Next;
  }
  sc::MemoryStream file;
  ASSERT_EQ(sc::save_code(file, &source), sc::kOk);
  free_list(source.Head);
  // Patch the Code and Value fields of each record in the file.
  std::string bytes = file.bytes();
  std::size_t at = sc::kHeaderSize;
  for (const Row& r : rows) {
    std::memcpy(&bytes[at + 2], &r.value, 8);  // x86 is little-endian, as the file
    std::memcpy(&bytes[at + 10], &r.code, 4);
    at += sc::kRecordSize;
  }
  sc::MemoryStream patched(bytes);
  CodeObject* raw = nullptr;
  ASSERT_EQ(sc::load_code(patched, 0, &raw), sc::kOk);
  EngineCode loaded(raw);
  const TokenTypeEdit* n = loaded->Head;
  for (const Row& r : rows) {
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Code, r.want_code) << node_kind_name(static_cast<int>(r.kind));
    EXPECT_EQ(n->Value, r.want_value) << node_kind_name(static_cast<int>(r.kind));
    n = n->Next;
  }
}

}  // namespace
}  // namespace zenprs::testing
