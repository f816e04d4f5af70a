// Saved code: the file layout byte for byte, round trips of compiled lists,
// and the lists the format cannot hold.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler_fixture.h"
#include "savedcode/byte_stream.h"
#include "savedcode/saved_code.h"

namespace zenprs::testing {
namespace {

namespace sc = savedcode;
using K = NodeKind;

// Pins the saved-code format by saving token lists, built by hand or compiled from scripts, to a
// memory stream and comparing the bytes or the list loaded back. Expected bytes are spelled out
// with le32 and le64, and flatten turns a linked list into rows that can be compared although the
// node addresses differ after a load. Saving also changes the list in memory, numbering its nodes
// and clearing texts the format drops, so the order of saving and flattening matters. A list the
// format cannot hold must be refused with nothing written.
std::string le32(std::int32_t v) {
  std::string s;
  // The cast to unsigned keeps the shifts well defined for negative values: -5 gives the bytes FB
  // FF FF FF.
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
  return s;
}

// Copies the bit pattern with memcpy, as reading a double through an integer pointer is undefined.
// The shifts then give the low byte first whatever the byte order of the machine.
std::string le64(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, 8);
  std::string s;
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  return s;
}

// A hand-made list of nodes owned by a code object.
struct Built {
  CodePtr code{new CodeObject};
  // Borrowed pointers in list order, so nodes[i] is the node a jump to index i refers to. The code
  // object keeps the ownership.
  std::vector<TokenTypeEdit*> nodes;

  TokenTypeEdit* add(K kind, std::int32_t c = 0, double value = 0, std::string text = "") {
    auto* n = new TokenTypeEdit;
    n->Kind = kind;
    n->Code = c;
    n->Value = value;
    n->Text = std::move(text);
    // The positions are not zero, so a save that wrote them would show in the byte comparison.
    n->StartPos = 3;
    n->EndPos = 9;
    if (nodes.empty())
      code->Head = n;
    else
      nodes.back()->Next = n;
    nodes.push_back(n);
    return n;
  }
};

// One node without its addresses. The positions are left out because the file does not carry them.
struct Flat {
  K kind;
  std::int32_t code;
  double value;
  std::string text;
  int jump;
  bool operator==(const Flat& o) const {
    // The value is compared bit for bit, so 0.0 and -0.0 differ and a NaN equals an identical NaN.
    return kind == o.kind && code == o.code && std::memcmp(&value, &o.value, sizeof value) == 0 &&
           text == o.text && jump == o.jump;
  }
};

// Lets a failed comparison print readable rows.
std::ostream& operator<<(std::ostream& os, const Flat& f) {
  return os << node_kind_name(static_cast<int>(f.kind)) << " code " << f.code << " value " << f.value << " \""
            << f.text << "\" jump " << f.jump;
}

// A jump becomes the index of its target, or -1 for none, which keeps it distinct from a jump to
// node 0.
std::vector<Flat> flatten(const TokenTypeEdit* head) {
  std::vector<Flat> v;
  for (const TokenTypeEdit* n = head; n; n = n->Next)
    v.push_back(Flat{n->Kind, n->Code, n->Value, n->Text, n->Jump ? index_in(head, n->Jump) : -1});
  return v;
}

TEST(SavedCodeFormat, HeaderAndRecordsByteForByte) {
  Built b;
  TokenTypeEdit* kwif = b.add(K::KwIf);
  b.add(K::Ident, 2, 7.0, "x");  // not a kind that keeps text: cleared
  b.add(K::StringLit, 0, 1.5, "hi");
  b.add(K::CastObject, 0x12345678, 0, "pic");  // a run's cached object: saved as 0
  TokenTypeEdit* semi = b.add(K::Semicolon, -5);
  kwif->Jump = semi;
  b.code->LocalSlots = 3;
  b.code->GlobalSlots = 9;

  sc::MemoryStream out;
  ASSERT_EQ(sc::save_code(out, b.code.get()), sc::kOk);

  // The header is the 7-byte signature followed by the node count, LocalSlots and GlobalSlots, 19
  // bytes in all. A record takes 1 + 1 + 8 + 4 + 1 + 1 = 16 bytes plus its text, so this file has
  // 19 + 5 * 16 + 2 + 3 = 104 bytes.
  std::string want = std::string("ZB 2.00", 7) + le32(5) + le32(3) + le32(9);
  auto rec = [&](K kind, int index, double value, std::int32_t code, int jump, const std::string& text) {
    want.push_back(static_cast<char>(kind));
    want.push_back(static_cast<char>(index));
    want += le64(value) + le32(code);
    want.push_back(static_cast<char>(jump));
    want.push_back(static_cast<char>(text.size()));
    want += text;
  };
  // The jump byte holds the target's index, here 4 for the semicolon; the rows below have no jump
  // and store 0.
  rec(K::KwIf, 0, 0, 0, 4, "");
  rec(K::Ident, 1, 7.0, 2, 0, "");
  rec(K::StringLit, 2, 1.5, 0, 0, "hi");
  rec(K::CastObject, 3, 0, 0, 0, "pic");
  rec(K::Semicolon, 4, 0, -5, 0, "");
  EXPECT_EQ(out.bytes(), want);

  // The list in memory is numbered and cleaned as the file says.
  EXPECT_EQ(b.nodes[1]->Text, "");
  EXPECT_EQ(b.nodes[3]->Text, "pic");
  EXPECT_EQ(b.nodes[3]->Code, 0x12345678);  // only the file carries 0
  for (std::size_t i = 0; i < b.nodes.size(); ++i) EXPECT_EQ(b.nodes[i]->Index, static_cast<int>(i));
}

// A null object and one that has source but was not compiled give the same result.
TEST(SavedCodeFormat, NothingToSaveWritesNothing) {
  sc::MemoryStream out;
  EXPECT_EQ(sc::save_code(out, nullptr), sc::kNothingToSave);
  CodePtr uncompiled(create_code(0, "begin end."));
  EXPECT_EQ(sc::save_code(out, uncompiled.get()), sc::kNothingToSave);
  EXPECT_TRUE(out.bytes().empty());
}

TEST(SavedCodeFormat, LoadedObjectIsCompiledWithoutSourceOrHeader) {
  Built b;
  b.add(K::KwBegin);
  b.add(K::KwEnd);
  b.add(K::Dot);
  b.code->LocalSlots = 4;
  b.code->GlobalSlots = 2;
  sc::MemoryStream s;
  ASSERT_EQ(sc::save_code(s, b.code.get()), sc::kOk);
  s.seek(0);

  CodeObject* raw = nullptr;
  ASSERT_EQ(sc::load_code(s, 4321, &raw), sc::kOk);
  // The loaded object belongs to the caller. Wrapping it at once frees it even if a later
  // assertion leaves the test.
  CodePtr loaded(raw);
  EXPECT_EQ(loaded->Owner, 4321);
  EXPECT_EQ(loaded->Compiled, kCompiledFull);
  EXPECT_EQ(loaded->Source, nullptr);
  EXPECT_EQ(source_of(loaded.get()), nullptr);
  EXPECT_EQ(loaded->ParamLetters, nullptr);
  EXPECT_EQ(loaded->HeaderFlag, 0);
  EXPECT_EQ(loaded->Running, 0);
  EXPECT_EQ(loaded->LocalSlots, 4);
  EXPECT_EQ(loaded->GlobalSlots, 2);
  // The loader has read exactly what the save wrote.
  EXPECT_EQ(s.remaining(), 0);
}

// Compiled scripts come back with the same kinds, values, codes, kept texts
// and jumps, and with positions 0.
class SavedCodeRoundTrip : public CompilerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SavedCodeRoundTrip, CompiledListComesBackNodeForNode) {
  CompileOutcome r = compile(GetParam(), true);
  ASSERT_TRUE(r.ok) << r.message;
  sc::MemoryStream s;
  ASSERT_EQ(sc::save_code(s, code.get()), sc::kOk);
  // A prefix before the saved code: loading starts where the stream is.
  sc::MemoryStream with_prefix("prefix" + s.bytes() + "trailer");
  with_prefix.seek(6);
  CodeObject* raw = nullptr;
  ASSERT_EQ(sc::load_code(with_prefix, 0, &raw), sc::kOk);
  CodePtr loaded(raw);
  // Loading stops right after the last record, in front of "trailer", so saved code can be
  // embedded in a longer stream.
  EXPECT_EQ(with_prefix.position(), static_cast<std::int64_t>(6 + s.bytes().size()));

  // Flattened only after the save, which has already cleared the texts that the format drops. Rows
  // taken before it would still hold those texts and not match the loaded list.
  std::vector<Flat> want = flatten(head());
  // Run-time caches go into the file as a compile leaves them.
  for (Flat& f : want) {
    if (f.kind == K::CastObject || f.kind == K::ScoreRef || f.kind == K::ObjMember) f.code = 0;
    if (f.kind == K::ObjMember) f.value = 0;
  }
  EXPECT_EQ(flatten(loaded->Head), want);
  EXPECT_EQ(loaded->LocalSlots, code->LocalSlots);
  EXPECT_EQ(loaded->GlobalSlots, code->GlobalSlots);
  for (const TokenTypeEdit* n = loaded->Head; n; n = n->Next) {
    EXPECT_EQ(n->StartPos, 0);
    EXPECT_EQ(n->EndPos, 0);
  }
  // Saving what was loaded gives the same file.
  sc::MemoryStream again;
  ASSERT_EQ(sc::save_code(again, loaded.get()), sc::kOk);
  EXPECT_EQ(again.bytes(), s.bytes());
}

// Between them the scripts cover an empty body, loops and branches with jumps, parameters with
// globals, and member access. They must stay short, since a jump target past index 127 cannot be
// saved.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SavedCodeRoundTrip,
    ::testing::Values(
        "begin end.",
        "var i : integer; var s : string; var r : real;\r\n"
        "begin\r\n"
        "  s := \"hello\"; r := 2500.25; i := -7;\r\n"
        "  if i = 1 then r := 2 else r := 3;\r\n"
        "  while i < 10 do i := i + 1;\r\n"
        "  for i := 10 downto 1 do s := s + \"x\";\r\n"
        "  case i of 1, 2: s := \"a\"; 3..5: ; else s := \"c\"; end;\r\n"
        "  try i := 1 except i := 2;\r\n"
        "end.",
        "procedure(a : integer; t : string);\r\n"
        "var global g : string; var global n[1..3] : integer;\r\n"
        "begin g := t; n[2] := a; end.",
        "var o : object;\r\n"
        "begin\r\n"
        "  Cast1.Visible := 1; Cast1.Play(1, \"a\"); Other!Pic.Left := 2;\r\n"
        "  o := Cast1; o.Show(1); callingcast.Go();\r\n"
        "end."));

struct Unsavable {
  const char* what;
  int targets;          // index of the jump target
  std::size_t text;     // length of a StringLit's text
  std::int32_t result;
};

class SavedCodeLimits : public ::testing::TestWithParam<Unsavable> {};

// Node 0 jumps to the node at the index under test, and node 2 holds the text under test. The list
// is padded up to the target: 127 needs 128 nodes, while a target of 1 needs no padding.
TEST_P(SavedCodeLimits, ListsBeyondTheOneByteFieldsAreRefusedUntouched) {
  const Unsavable& c = GetParam();
  Built b;
  TokenTypeEdit* from = b.add(K::KwWhile);
  b.add(K::Ident, 1, 0, "keep-me");
  b.add(K::StringLit, 0, 0, std::string(c.text, 'x'));
  while (static_cast<int>(b.nodes.size()) <= c.targets) b.add(K::Semicolon);
  from->Jump = b.nodes[static_cast<std::size_t>(c.targets)];

  sc::MemoryStream out;
  EXPECT_EQ(sc::save_code(out, b.code.get()), c.result) << c.what;
  if (c.result == sc::kOk) {
    out.seek(0);
    CodeObject* raw = nullptr;
    ASSERT_EQ(sc::load_code(out, 0, &raw), sc::kOk);
    CodePtr loaded(raw);
    // The source list is flattened after the save, so "keep-me" has been cleared on both sides.
    EXPECT_EQ(flatten(loaded->Head), flatten(b.code->Head)) << c.what;
  } else {
    EXPECT_TRUE(out.bytes().empty()) << c.what;
    // The limits are checked before any text is cleared; otherwise a refused save would already
    // have emptied this Ident.
    EXPECT_EQ(b.nodes[1]->Text, "keep-me") << "a refused save leaves the list alone";
  }
}

// Both one-byte fields stop at 127, not 255, so 127 and 128 are the two sides of the limit. A jump
// to node 0 is refused because a stored 0 means no jump.
INSTANTIATE_TEST_SUITE_P(
    Table, SavedCodeLimits,
    ::testing::Values(Unsavable{"target at 127, text of 127", 127, 127, sc::kOk},
                      Unsavable{"target at 1", 1, 0, sc::kOk},
                      Unsavable{"target at 128", 128, 3, sc::kJumpOutOfReach},
                      Unsavable{"target at 300", 300, 3, sc::kJumpOutOfReach},
                      Unsavable{"target at 0 reads as none", 0, 3, sc::kJumpOutOfReach},
                      Unsavable{"text of 128", 5, 128, sc::kTextTooLong},
                      Unsavable{"text of 300", 5, 300, sc::kTextTooLong}));

TEST(SavedCodeFormat, JumpOutsideTheListOrInvalidKindIsRefused) {
  // This node belongs to no list, so a jump to it has no index to store.
  TokenTypeEdit stray;
  Built b;
  b.add(K::KwIf)->Jump = &stray;
  b.add(K::Semicolon);
  sc::MemoryStream out;
  EXPECT_EQ(sc::save_code(out, b.code.get()), sc::kJumpOutOfReach);

  Built k;
  k.add(K::KwBegin);
  // The first node is valid and the second is not, yet nothing may reach the stream: kinds are
  // checked before writing starts. The stream is shared with the refused save above, so the final
  // check covers both.
  k.add(static_cast<K>(13));
  EXPECT_EQ(sc::save_code(out, k.code.get()), sc::kBadKind);
  EXPECT_TRUE(out.bytes().empty());
}

// The text is dropped before its length matters, so 500 characters on an Ident do not meet the
// limit that refuses 128 on a StringLit.
TEST(SavedCodeFormat, LongTextsOnKindsThatDropThemDoNotCount) {
  Built b;
  b.add(K::Ident, 1, 0, std::string(500, 'n'));
  b.add(K::Semicolon);
  sc::MemoryStream out;
  EXPECT_EQ(sc::save_code(out, b.code.get()), sc::kOk);
  EXPECT_EQ(b.nodes[0]->Text, "");
}

TEST(SavedCodeFormat, WriteFailureIsReported) {
  struct Broken : sc::MemoryStream {
    // Fails from the first write on, so the save has to pass on the stream's result.
    bool write(const void*, std::size_t) override { return false; }
  } out;
  Built b;
  b.add(K::KwBegin);
  EXPECT_EQ(sc::save_code(out, b.code.get()), sc::kFailed);
}

}  // namespace
}  // namespace zenprs::testing
