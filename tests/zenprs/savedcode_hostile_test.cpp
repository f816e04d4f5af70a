// Loading saved code trusts nothing in the file: every damaged or lying
// file is refused with its result code, the handle is left as it was and
// nothing stays allocated (LeakSanitizer checks the native run).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "code/code.h"
#include "savedcode/byte_stream.h"
#include "savedcode/saved_code.h"

namespace zenprs::testing {
namespace {

namespace sc = savedcode;

// Emits the low byte first. The cast to unsigned comes before the shift, so a negative number
// keeps its bit pattern: -1 becomes four 0xFF bytes.
std::string le32(std::int32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
  return s;
}

// The explicit length 7 keeps the terminating zero out of the magic. With three 32-bit numbers
// behind it, a header takes 7 + 12 = 19 bytes.
std::string header(std::int32_t n, std::int32_t locals = 1, std::int32_t globals = 0) {
  return std::string("ZB 2.00", 7) + le32(n) + le32(locals) + le32(globals);
}

// Sixteen fixed bytes, then the text. The length byte comes from the argument and not from the
// text, so a case can claim 5 bytes and supply 2. Jump and length are cut to one byte, which is
// how 0xFF ends up in the file as -1.
std::string record(int kind, int jump = 0, int length = 0, const std::string& text = "") {
  std::string r;
  r.push_back(static_cast<char>(kind));
  r.push_back('\0');
  r += std::string(8, '\0') + le32(0);
  r.push_back(static_cast<char>(jump));
  r.push_back(static_cast<char>(length));
  return r + text;
}

// if x then ; -> KwIf(jump 3) Ident KwThen Semicolon
std::string good_file() {
  // Jump targets count nodes from 0, so 3 names the Semicolon. The whole file is 19 + 4 * 16 = 83
  // bytes, and the truncated cases are cut from it by those sizes.
  return header(4) + record(18, 3) + record(1) + record(19) + record(5);
}

struct Hostile {
  const char* what;
  std::string bytes;
  std::int32_t result;
};

std::vector<Hostile> cases() {
  const std::string g = good_file();
  // Cutting g to 15 bytes keeps the magic, the count and the local slots but loses the global
  // slots. Taking off 16 bytes drops the last record whole, and taking off 5 leaves 11 bytes of
  // it. With two nodes the last valid jump target is 1, so a jump of 2 is the nearest one refused.
  std::vector<Hostile> v = {
      {"empty stream", "", sc::kNotSavedCode},
      {"magic cut short", "ZB 2.0", sc::kNotSavedCode},
      {"other magic", "ZB 1.00" + g.substr(7), sc::kNotSavedCode},
      {"text file", "begin end.", sc::kNotSavedCode},
      {"magic only", "ZB 2.00", sc::kFailed},
      {"header cut", g.substr(0, 15), sc::kFailed},
      {"no nodes", header(0), sc::kBadHeader},
      {"no nodes, records follow", header(0) + record(5), sc::kBadHeader},
      {"negative count", header(-1) + record(5), sc::kBadHeader},
      {"most negative count", header(INT32_MIN) + record(5), sc::kBadHeader},
      {"negative local slots", header(1, -1) + record(5), sc::kBadHeader},
      {"negative global slots", header(1, 0, -3) + record(5), sc::kBadHeader},
      {"more global slots than a table holds", header(1, 0, (1 << 20) + 1) + record(5), sc::kBadHeader},
      {"count beyond the bytes left", header(1000) + record(5), sc::kFailed},
      {"largest count", header(INT32_MAX) + record(5), sc::kFailed},
      {"one record missing", g.substr(0, g.size() - 16), sc::kFailed},
      {"cut inside a record", g.substr(0, g.size() - 5), sc::kFailed},
      {"jump to the count", header(2) + record(18, 2) + record(5), sc::kBadJump},
      {"jump far beyond", header(2) + record(18, 127) + record(5), sc::kBadJump},
      {"jump byte 0xFF reads -1", header(2) + record(18, 0xFF) + record(5), sc::kBadJump},
      {"jump byte 0x80 reads -128", header(2) + record(18, 0x80) + record(5), sc::kBadJump},
      {"a single node cannot jump", header(1) + record(18, 1), sc::kBadJump},
      {"kind 0", header(2) + record(5) + record(0), sc::kBadKind},
      {"kind 13", header(1) + record(13), sc::kBadKind},
      {"kind 16", header(1) + record(16), sc::kBadKind},
      {"kind 46", header(1) + record(46), sc::kBadKind},
      {"kind 56", header(1) + record(56), sc::kBadKind},
      {"kind 60", header(1) + record(60), sc::kBadKind},
      {"kind 68", header(1) + record(68), sc::kBadKind},
      {"kind 255", header(1) + record(255), sc::kBadKind},
      {"text longer than the data", header(1) + record(33, 0, 5, "ab"), sc::kFailed},
      {"text of the last record cut", header(2) + record(33, 0, 3, "abc") + record(33, 0, 127, "x"),
       sc::kFailed},
  };
  return v;
}

class SavedCodeHostile : public ::testing::TestWithParam<Hostile> {};

TEST_P(SavedCodeHostile, IsRefusedAndLeavesTheHandleAlone) {
  const Hostile& c = GetParam();
  sc::MemoryStream s(c.bytes);
  // This address is compared and not dereferenced. Since it is not null, a loader that cleared the
  // handle on failure would be caught too.
  auto* sentinel = reinterpret_cast<CodeObject*>(static_cast<std::uintptr_t>(0x5A5A5A50));
  CodeObject* handle = sentinel;
  EXPECT_EQ(sc::load_code(s, 9, &handle), c.result) << c.what;
  EXPECT_EQ(handle, sentinel) << c.what;
  if (c.result == sc::kNotSavedCode) {
    EXPECT_EQ(s.position(), 0) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SavedCodeHostile, ::testing::ValuesIn(cases()));

// The caller owns the returned code and has to destroy it. EXPECT_EQ does not end the test, so
// after a refused load this returns nullptr and callers must check before they use Head.
CodeObject* load_ok(const std::string& bytes) {
  sc::MemoryStream s(bytes);
  CodeObject* handle = nullptr;
  EXPECT_EQ(sc::load_code(s, 0, &handle), sc::kOk);
  return handle;
}

TEST(SavedCodeLoad, JumpsWithinTheListAreLinked) {
  CodeObject* c = load_ok(good_file());
  ASSERT_NE(c, nullptr);
  const TokenTypeEdit* n = c->Head;
  EXPECT_EQ(n->Kind, NodeKind::KwIf);
  EXPECT_EQ(n->Index, 3);
  EXPECT_EQ(n->Jump, n->Next->Next->Next);
  EXPECT_EQ(n->Next->Next->Next->Next, nullptr);
  destroy_code(c);
}

TEST(SavedCodeLoad, NegativeTextLengthReadsAsNoText) {
  // A length byte of 0x80..0xFF carries no text bytes: the next record
  // follows at once.
  CodeObject* c = load_ok(header(2) + record(33, 0, 0xC8) + record(33, 0, 2, "ok"));
  ASSERT_NE(c, nullptr);
  // 0xC8 is 200 as an unsigned byte but -56 as a signed one. Read as 200 it would run past the 18
  // bytes that follow, and the load would fail.
  EXPECT_EQ(c->Head->Text, "");
  EXPECT_EQ(c->Head->Next->Text, "ok");
  destroy_code(c);
}

TEST(SavedCodeLoad, WrongMagicRestoresThePositionWithinTheStream) {
  sc::MemoryStream s("0123456789not saved code at all");
  // Starting at 10 tells a restored position apart from a plain rewind to 0.
  s.seek(10);
  CodeObject* handle = nullptr;
  EXPECT_EQ(sc::load_code(s, 0, &handle), sc::kNotSavedCode);
  EXPECT_EQ(s.position(), 10);
  EXPECT_EQ(handle, nullptr);
}

// A stream that cannot tell its size still refuses a lying count, record
// by record, and one that fails refuses everything.
TEST(SavedCodeLoad, StreamsThatCannotSeekOrFail) {
  struct Unsized : sc::MemoryStream {
    using sc::MemoryStream::MemoryStream;
    // With the size unknown, the count cannot be compared with the bytes left, so the refusal has
    // to come from a read that runs dry after the second record.
    std::int64_t remaining() override { return -1; }
  };
  Unsized lying(header(INT32_MAX) + record(5) + record(5));
  CodeObject* handle = nullptr;
  EXPECT_EQ(sc::load_code(lying, 0, &handle), sc::kFailed);
  Unsized fine(good_file());
  EXPECT_EQ(sc::load_code(fine, 0, &handle), sc::kOk);
  // The last check below needs destroy_code to have cleared handle, because a refused load leaves
  // it as it was.
  destroy_code(handle);

  struct Failing : sc::MemoryStream {
    // A read error gives kFailed, whereas an empty stream gives kNotSavedCode.
    std::int64_t read(void*, std::size_t) override { return -1; }
  } failing;
  EXPECT_EQ(sc::load_code(failing, 0, &handle), sc::kFailed);
  EXPECT_EQ(handle, nullptr);
}

}  // namespace
}  // namespace zenprs::testing
