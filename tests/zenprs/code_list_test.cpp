/*
 * Checks the list and object layer beneath the compiler: node kinds and their names, singly linked
 * token lists, and code objects with shared source records. The list tests build chains by hand,
 * clean or walk them, then free them, since a bare list belongs to whoever holds its head. The
 * object tests go through create_code and destroy_code, watching the source's reference count, the
 * handle that destruction clears, and the Running field that blocks destruction.
 */
#include <gtest/gtest.h>

#include "code/code.h"

namespace zenprs {
namespace {

// Appends through a tail pointer so the nodes keep the order of the braces; an empty list gives
// null. The caller owns the result and must pass it to free_list or hang it on a code object's
// Head.
TokenTypeEdit* make_list(std::initializer_list<std::pair<NodeKind, const char*>> items) {
  TokenTypeEdit* head = nullptr;
  TokenTypeEdit* tail = nullptr;
  for (auto& [k, text] : items) {
    auto* n = new TokenTypeEdit;
    n->Kind = k;
    n->Text = text;
    (tail ? tail->Next : head) = n;
    tail = n;
  }
  return head;
}

TEST(CodeList, NodeKindNumbersAndNames) {
  struct Row {
    NodeKind k;
    int number;
    const char* name;
  } rows[] = {
      {NodeKind::Ident, 1, "Ident"},           {NodeKind::KwWideString, 12, "KwWideString"},
      {NodeKind::KwBegin, 14, "KwBegin"},      {NodeKind::Assign, 17, "Assign"},
      {NodeKind::MulOp, 25, "MulOp"},          {NodeKind::Number, 26, "Number"},
      {NodeKind::StringLit, 33, "StringLit"},  {NodeKind::DotDot, 37, "DotDot"},
      {NodeKind::GlobalVar, 40, "GlobalVar"},  {NodeKind::KwDownto, 45, "KwDownto"},
      {NodeKind::Bang, 47, "Bang"},            {NodeKind::KwType, 55, "KwType"},
      {NodeKind::CastObject, 61, "CastObject"}, {NodeKind::GlobalOleVar, 67, "GlobalOleVar"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(static_cast<int>(r.k), r.number);
    EXPECT_STREQ(node_kind_name(r.number), r.name);
  }
  // 0 and 68 lie just outside the numbering and 255 far beyond it; the others are holes inside it.
  // A hole still has to give the printable name "?", not a null pointer.
  for (int gap : {0, 13, 16, 46, 56, 57, 58, 59, 60, 68, 255}) {
    EXPECT_FALSE(is_valid_node_kind(gap)) << gap;
    EXPECT_STREQ(node_kind_name(gap), "?");
  }
  int valid = 0;
  // Each bool adds 0 or 1, so the sum counts the valid kinds: 67 numbers less 3 single holes and a
  // run of 5 leaves 59.
  for (int k = 0; k < 256; ++k) valid += is_valid_node_kind(k);
  EXPECT_EQ(valid, 59);  // 1..67 less 13, 16, 46 and 56..60
}

TEST(CodeList, CleaningKeepsTextOnlyOnTheFourKinds) {
  // The first four nodes are the kinds that keep their text. The rest carry text on purpose,
  // "goto" and "stale" included, to show that it is emptied while the nodes stay in place.
  TokenTypeEdit* head = make_list({{NodeKind::StringLit, "s"},
                                   {NodeKind::ScoreRef, "score"},
                                   {NodeKind::ObjMember, "member"},
                                   {NodeKind::CastObject, "obj"},
                                   {NodeKind::Ident, "x"},
                                   {NodeKind::Semicolon, "x"},
                                   {NodeKind::ProcCall, "goto"},
                                   {NodeKind::Number, "stale"}});
  clean_list(head);
  std::vector<std::string> texts;
  for (auto* n = head; n; n = n->Next) texts.push_back(n->Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"s", "score", "member", "obj", "", "", "", ""}));
  free_list(head);
}

TEST(CodeList, FreeingALongListUsesNoRecursion) {
  TokenTypeEdit* head = nullptr;
  // Prepending needs no tail and takes constant time per node. A free that called itself once per
  // node would go 200000 calls deep here, enough to exhaust a usual stack.
  for (int i = 0; i < 200000; ++i) {
    auto* n = new TokenTypeEdit;
    n->Next = head;
    head = n;
  }
  EXPECT_EQ(list_length(head), 200000u);
  free_list(head);
  free_list(nullptr);
}

TEST(CodeObject, CreateHoldsACopyOfTheSourceWithOneReference) {
  std::string src = "begin end.";
  CodeObject* c = create_code(42, src.c_str());
  // Changing the caller's buffer after creation would show up in source_of if the object had only
  // kept the pointer.
  src[0] = 'X';
  EXPECT_STREQ(source_of(c), "begin end.");
  EXPECT_EQ(c->Source->refs, 1);
  EXPECT_EQ(c->Owner, 42);
  EXPECT_EQ(c->Head, nullptr);
  EXPECT_EQ(c->Compiled, 0);
  EXPECT_EQ(c->HeaderFlag, 0);
  EXPECT_EQ(c->ParamLetters, nullptr);
  EXPECT_TRUE(destroy_code(c));
  EXPECT_EQ(c, nullptr);
}

TEST(CodeObject, NullTextGivesARecordWithoutText) {
  CodeObject* c = create_code(0, static_cast<const char*>(nullptr));
  ASSERT_NE(c->Source, nullptr);
  EXPECT_FALSE(c->Source->has_text);
  EXPECT_EQ(source_of(c), nullptr);
  destroy_code(c);
}

TEST(CodeObject, TextEndsAtAnEmbeddedZero) {
  // The explicit length of 10 counts five letters, the zero and "end."; a plain C string would
  // already have ended at the zero, before create_code could cut it.
  CodeObject* c = create_code(0, std::string_view("begin\0end.", 10));
  EXPECT_EQ(c->Source->text, "begin");
  destroy_code(c);
}

TEST(CodeObject, CopySharesTheSourceAndOutlivesTheOriginal) {
  CodeObject* a = create_code(1, "begin end.");
  set_param_letters(*a, "is");
  a->HeaderFlag = kHeaderFlagProcedure;
  CodeObject* b = copy_code(*a, 2);
  EXPECT_EQ(b->Source, a->Source);
  EXPECT_EQ(a->Source->refs, 2);
  EXPECT_STREQ(b->ParamLetters, "is");
  EXPECT_NE(b->ParamLetters, a->ParamLetters);
  EXPECT_EQ(b->HeaderFlag, kHeaderFlagProcedure);
  EXPECT_EQ(b->Owner, 2);
  EXPECT_EQ(b->Compiled, 0);
  // Takes the shared count from 2 to 1, so the record must survive for the copy.
  destroy_code(a);
  EXPECT_STREQ(source_of(b), "begin end.");
  EXPECT_EQ(b->Source->refs, 1);
  // Gives up the last reference and clears the pointer; destroy_code must then cope with an object
  // that has no source.
  release_source(*b);
  EXPECT_EQ(b->Source, nullptr);
  EXPECT_EQ(source_of(b), nullptr);
  destroy_code(b);
}

TEST(CodeObject, DestroyIsRefusedWhileRunning) {
  CodeObject* c = create_code(0, "begin end.");
  c->Head = make_list({{NodeKind::KwBegin, ""}, {NodeKind::KwEnd, ""}});
  c->Running = 255;
  // A second variable takes the call, so that c still shows what the object looked like if the
  // handle were cleared. After the successful destroy below, c dangles and only handle may be
  // looked at.
  CodeObject* handle = c;
  EXPECT_FALSE(destroy_code(handle));
  EXPECT_EQ(handle, c);
  EXPECT_STREQ(source_of(c), "begin end.");
  EXPECT_EQ(c->Head->Kind, NodeKind::KwBegin);
  c->Running = 0;
  EXPECT_TRUE(destroy_code(handle));
  EXPECT_EQ(handle, nullptr);
  CodeObject* none = nullptr;
  EXPECT_TRUE(destroy_code(none));
}

TEST(CodeObject, EmptyParamLettersMeanNone) {
  CodeObject* c = create_code(0, "");
  set_param_letters(*c, "");
  // An empty string is stored as a null pointer, so a test for null is enough to tell that there
  // are no parameters.
  EXPECT_EQ(c->ParamLetters, nullptr);
  set_param_letters(*c, "w");
  EXPECT_STREQ(c->ParamLetters, "w");
  destroy_code(c);
}

}  // namespace
}  // namespace zenprs
