// The compiler's exports through the C interface (the DLL in the win32
// build): code objects, compiling, error texts, colouring, constants and
// saved code on a host's stream.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "code/code.h"
#include "compiler_exports_host.h"
#include "platform/variant.h"
#include "memory_istream.h"
#include "zenprs.h"

#if !defined(_WIN32)
#include "library.h"
#endif

namespace {

using exports_test::ExportHost;
using zen_test::MemoryIStream;

// The code object behind a handle, for looking at what the library made
// (same layout on both sides of the DLL boundary).
const zenprs::CodeObject& object(TCodeObject* c) { return *reinterpret_cast<zenprs::CodeObject*>(c); }
// The writable view lets a test play the interpreter's part by setting Running, or take a list
// away from its object.
zenprs::CodeObject& object_rw(TCodeObject* c) { return *reinterpret_cast<zenprs::CodeObject*>(c); }

// Flattens the list to its kind numbers, so two lists can be compared in one expectation without
// regard to node addresses.
std::vector<int> kinds(TCodeObject* c) {
  std::vector<int> v;
  for (const zenprs::TokenTypeEdit* n = object(c).Head; n; n = n->Next) v.push_back(static_cast<int>(n->Kind));
  return v;
}

const char kMissingSource[] =
    "Missing source code.\r\nThe code-block that is about to be parsed, do not contain any source "
    "code.\r\n(KeepSourceCode=FALSE ?)";

class CompilerExports : public ::testing::Test {
 protected:
  // Without the info callback the compiler cannot get its global-variable table from the host, so
  // the tests are skipped instead of failing for a reason that lies outside the compiler.
  void SetUp() override {
    if (!host.registered) GTEST_SKIP() << "the library has no SetBreakCallBack to register the info callback";
  }
  void TearDown() override {
    for (TCodeObject*& c : handles) {
      // DestroyCode leaves an object alone while Running is set, so a test that ended early with
      // the mark still on would leak it. TearDown runs before the host member is destroyed.
      if (c) object_rw(c).Running = 0;
      DestroyCode(&c);
    }
  }

  // Adds an empty slot that TearDown will destroy. Tests bind the result by reference, so that
  // what the library writes lands in the slot; a plain pointer copy would not be cleaned up or
  // cleared.
  TCodeObject*& handle() {
    handles.push_back(nullptr);
    return handles.back();
  }

  // CreateParseModule + MakeTokensToCode.
  TCodeObject* compiled(const char* text, int32_t* result = nullptr, bool globals = false,
                        bool header_only = false) {
    TCodeObject*& c = handle();
    EXPECT_EQ(CreateParseModule(77, text, &c, 1, 2), 1);
    // Tells two outcomes apart: last_error stays "untouched" if the call did not write the pointer
    // and becomes "(null)" if it wrote null, which is how a successful compile reports that there
    // is no error.
    const char* error = "untouched";
    const int32_t r = MakeTokensToCode(c, &error, 1, 2, &ExportHost::compile_callback, globals, header_only);
    last_error = error ? error : "(null)";
    if (result) *result = r;
    return c;
  }

  // Declared ahead of the handles, so the callbacks and the table are in place before a test
  // compiles anything.
  ExportHost host;
  std::deque<TCodeObject*> handles;  // handle() hands out references: a deque keeps them valid
  std::string last_error;
};

TEST_F(CompilerExports, ParseObjectsAreDistinctAndErasedToZero) {
  int32_t a = CreateParseObject(), b = CreateParseObject();
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  EXPECT_NE(a, b);
  // The handle is passed by address so that it can be set to 0, which makes the second erase below
  // a harmless no-op.
  EraseParseObject(&a);
  EXPECT_EQ(a, 0);
  EraseParseObject(&a);  // already empty: nothing
  EraseParseObject(nullptr);
  EraseParseObject(&b);
  EXPECT_EQ(b, 0);
}

void ZENCALL some_watch(const char*, int32_t, int32_t, int32_t, int32_t) {}
void ZENCALL some_changed(int32_t, VARIANT, int32_t) {}

TEST_F(CompilerExports, SetWatchListCallBackAnswersItsSecondArgument) {
  // The result is compared with the second argument just passed in, not with a callback registered
  // earlier; the null pair also puts the registration back to empty for later tests.
  EXPECT_EQ(SetWatchListCallBack(&some_watch, &some_changed), &some_changed);
  EXPECT_EQ(SetWatchListCallBack(nullptr, nullptr), nullptr);
}

TEST_F(CompilerExports, CreateParseModuleCopiesTheTextAndKeepsTheOwner) {
  char text[] = "begin end.";
  TCodeObject*& c = handle();
  EXPECT_EQ(CreateParseModule(1234, text, &c, 0, 0), 1);
  text[0] = 'X';
  const char* source = nullptr;
  EXPECT_EQ(GetSource(c, &source), 1);
  EXPECT_STREQ(source, "begin end.");
  EXPECT_EQ(object(c).Owner, 1234);
  EXPECT_EQ(object(c).Compiled, 0);
  EXPECT_EQ(object(c).Head, nullptr);

  TCodeObject*& empty = handle();
  EXPECT_EQ(CreateParseModule(1, nullptr, &empty, 0, 0), 1);
  // A non-null start value proves that GetSource writes null for an object without text, and also
  // for a null handle below, while still answering 1.
  source = "x";
  EXPECT_EQ(GetSource(empty, &source), 1);
  EXPECT_EQ(source, nullptr);
  source = "x";
  EXPECT_EQ(GetSource(nullptr, &source), 1);
  EXPECT_EQ(source, nullptr);
  EXPECT_EQ(CreateParseModule(1, "x", nullptr, 0, 0), 0);
}

TEST_F(CompilerExports, CreateParseModuleDestroysWhatTheHandleHeldUnlessItRuns) {
  TCodeObject*& c = handle();
  CreateParseModule(1, "begin end.", &c, 0, 0);
  // The trailing space makes this text differ from the first, so the check on the running object
  // further down can tell which of them survived.
  CreateParseModule(2, "begin end. ", &c, 0, 0);  // the first is freed (LeakSanitizer)
  EXPECT_EQ(object(c).Owner, 2);

  // The next create overwrites c, and then no slot refers to this object, so the test keeps its
  // own pointer and destroys it at the end.
  TCodeObject* running = c;
  object_rw(running).Running = 255;
  CreateParseModule(3, "begin end.", &c, 0, 0);
  EXPECT_NE(c, running);
  const char* source = nullptr;
  GetSource(running, &source);
  EXPECT_STREQ(source, "begin end. ") << "the running object is left alone";
  object_rw(running).Running = 0;
  DestroyCode(&running);
  EXPECT_EQ(running, nullptr);
}

TEST_F(CompilerExports, HeaderOnlyCompileSetsLettersAndLeavesItUncompiled) {
  int32_t r = 0;
  TCodeObject* c = compiled("procedure(a : integer; s : string; o : object);\r\nbegin end.", &r, false, true);
  // -1 means success; a compile error gives a positive source position instead, and a failure
  // without a position gives 0.
  EXPECT_EQ(r, -1) << last_error;
  EXPECT_EQ(last_error, "(null)");
  const char* letters = nullptr;
  EXPECT_EQ(GetParList(c, &letters), 1);
  // One letter per parameter in declaration order: integer gives i, string s and object o.
  EXPECT_STREQ(letters, "iso");
  EXPECT_EQ(object(c).HeaderFlag, 50);
  EXPECT_EQ(object(c).Compiled, 0);
  EXPECT_EQ(object(c).Head, nullptr);

  // NoErase carries the header into the new object; the old one lives on.
  TCodeObject* old = c;
  TCodeObject*& carried = handle();
  // Two slots hold the same object for a moment. NoErase puts a new object into this one without
  // destroying the old, so TearDown still destroys each object once.
  carried = c;
  EXPECT_EQ(CreateParseModuleNoErase(5, "begin end.", &carried, 0, 0), 1);
  EXPECT_NE(carried, old);
  EXPECT_EQ(GetParList(carried, &letters), 1);
  EXPECT_STREQ(letters, "iso");
  EXPECT_EQ(object(carried).HeaderFlag, 50);
  EXPECT_EQ(object(old).Owner, 77);
}

TEST_F(CompilerExports, ScriptWithoutHeaderHasNoLetters) {
  int32_t r = 0;
  TCodeObject* c = compiled("var i : integer; begin i := 1; end.", &r);
  ASSERT_EQ(r, -1) << last_error;
  const char* letters = "x";
  // The 0 goes together with a null pointer, so the "x" put there before must be gone.
  EXPECT_EQ(GetParList(c, &letters), 0);
  EXPECT_EQ(letters, nullptr);
  EXPECT_EQ(GetParList(nullptr, &letters), 0);
  EXPECT_EQ(object(c).Compiled, 255);
  // One declared variable takes one slot.
  EXPECT_EQ(object(c).LocalSlots, 1);
  // Texts of a full compile are cleaned: the variable's node has none.
  EXPECT_EQ(object(c).Head->Next->Text, "");
}

TEST_F(CompilerExports, CompileErrorGivesPositionAndAFreshErrorText) {
  int32_t r = 0;
  const char src[] = "var i : integer; begin i := x; end.";
  TCodeObject* c = compiled(src, &r);
  // find counts from 0 and the compiler's positions from 1: x is at index 28 in this source, so
  // the result is 29.
  EXPECT_EQ(r, static_cast<int32_t>(std::string(src).find("x;") + 1)) << last_error;
  EXPECT_NE(last_error.find("x"), std::string::npos) << last_error;
  EXPECT_EQ(object(c).Compiled, 0);
  EXPECT_EQ(object(c).Head, nullptr);

  // The next compile replaces the text; a success leaves none.
  const char* error = "untouched";
  TCodeObject*& next = handle();
  EXPECT_EQ(CreateParseModule(1, "begin end.", &next, 0, 0), 1);
  EXPECT_EQ(MakeTokensToCode(next, &error, 1, 2, nullptr, 0, 0), -1);
  EXPECT_EQ(error, nullptr);
  // No error-text pointer at all is fine too.
  EXPECT_EQ(MakeTokensToCode(next, nullptr, 1, 2, nullptr, 0, 0), -1);
}

TEST_F(CompilerExports, EmptyHandleCompilesToNothing) {
  const char* error = "untouched";
  // A null handle counts as success, and the call returns before it writes the error pointer,
  // unlike a real compile, which would set it to null.
  EXPECT_EQ(MakeTokensToCode(nullptr, &error, 1, 2, nullptr, 0, 0), -1);
  EXPECT_STREQ(error, "untouched");
}

TEST_F(CompilerExports, EmptySourceCompilesToAnEmptyList) {
  int32_t r = 0;
  TCodeObject* c = compiled("", &r);
  EXPECT_EQ(r, -1) << last_error;
  EXPECT_EQ(object(c).Head, nullptr);
}

TEST_F(CompilerExports, CodeWithoutSourceFailsWithTheMissingSourceError) {
  int32_t r = 0;
  TCodeObject* good = compiled("begin end.", &r);
  ASSERT_EQ(r, -1);
  // Saving and loading is a way to get a compiled object without source, since the stream carries
  // the tokens but not the text.
  MemoryIStream stream;
  ASSERT_EQ(BIN_SaveCode(&stream, good), 1);
  // Saving moved the stream to its end, so it has to be rewound before the load.
  stream.pos = 0;
  TCodeObject*& loaded = handle();
  ASSERT_EQ(BIN_LoadCode(&stream, 3, &loaded), 1);

  const char* error = nullptr;
  EXPECT_EQ(MakeTokensToCode(loaded, &error, 1, 2, nullptr, 0, 0), 0);
  EXPECT_STREQ(error, kMissingSource);
  EXPECT_EQ(object(loaded).Compiled, 0);

  TCodeObject*& no_text = handle();
  CreateParseModule(1, nullptr, &no_text, 0, 0);
  error = nullptr;
  // The last argument asks for the header only; even that needs source, so it fails with the same
  // text.
  EXPECT_EQ(MakeTokensToCode(no_text, &error, 1, 2, nullptr, 0, 1), 0);
  EXPECT_STREQ(error, kMissingSource);
}

TEST_F(CompilerExports, ARunningObjectIsNotRecompiled) {
  int32_t r = 0;
  TCodeObject* c = compiled("begin end.", &r);
  ASSERT_EQ(r, -1);
  // Comparing the address later shows that the list was neither freed nor rebuilt, which matters
  // because a running script would be standing on its nodes.
  const zenprs::TokenTypeEdit* list = object(c).Head;
  object_rw(c).Running = 255;
  const char* error = nullptr;
  EXPECT_EQ(MakeTokensToCode(c, &error, 1, 2, nullptr, 0, 0), 0);
  EXPECT_NE(error, nullptr);
  EXPECT_EQ(object(c).Head, list);
  EXPECT_EQ(object(c).Compiled, 255);
}

TEST_F(CompilerExports, ACompileFromInsideACompileIsRefused) {
  // Starts at 1 so that the 0 expected below can only come from the nested call.
  int32_t nested = 1;
  std::string nested_error;
  TCodeObject*& other = handle();
  CreateParseModule(1, "begin end.", &other, 0, 0);
  // Runs inside the compile callback while the outer compile is still under way. It removes itself
  // after one request, so that further requests do not try again.
  host.on_request = [&](int32_t) {
    const char* error = nullptr;
    nested = MakeTokensToCode(other, &error, 1, 2, nullptr, 0, 0);
    nested_error = error ? error : "";
    host.on_request = nullptr;
  };
  int32_t r = 0;
  // Cast1 is not declared in the script, so the compiler has to ask the host about it, which is
  // what triggers the nested call. The outer result does not matter here and is not checked.
  compiled("begin Cast1.Visible := 1; end.", &r);
  ASSERT_FALSE(host.messages.empty()) << "the script should ask the host about Cast1";
  EXPECT_EQ(nested, 0);
  EXPECT_FALSE(nested_error.empty());
  // Once the outer compile is over, compiling works again.
  EXPECT_EQ(MakeTokensToCode(other, nullptr, 1, 2, nullptr, 0, 0), -1);
}

TEST_F(CompilerExports, ParseKeepsTheListOnlyWhenAsked) {
  const char src[] = "var i : integer; begin i := 1; end.";
  TCodeObject*& kept = handle();
  const char* error = "untouched";
  // The fifth argument decides whether the list is kept; with 1 the object ends up compiled, with
  // its texts still in place.
  EXPECT_EQ(Parse(9, src, &error, &kept, 1, 1, 2, nullptr, 0), -1);
  EXPECT_EQ(error, nullptr);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(object(kept).Compiled, 255);
  EXPECT_EQ(object(kept).Owner, 9);
  EXPECT_EQ(object(kept).Head->Next->Text, "i") << "Parse does not clean the texts";

  // The kept slot still owns this object, so overwriting the other slot's copy of the pointer
  // loses nothing.
  TCodeObject* previous = kept;
  TCodeObject*& dropped = handle();
  dropped = previous;  // Parse does not destroy what the handle held
  // The compile succeeds and still answers -1, but with 0 for keeping the list the new object is
  // left uncompiled and empty.
  EXPECT_EQ(Parse(9, src, &error, &dropped, 0, 1, 2, nullptr, 0), -1);
  EXPECT_NE(dropped, previous);
  EXPECT_EQ(object(dropped).Compiled, 0);
  EXPECT_EQ(object(dropped).Head, nullptr);
  EXPECT_EQ(object(previous).Compiled, 255);

  TCodeObject*& failed = handle();
  // i is not declared, so the result is a position. The handle still receives an object, which
  // holds no list.
  EXPECT_GT(Parse(9, "begin i := 1; end.", &error, &failed, 1, 1, 2, nullptr, 0), 0);
  ASSERT_NE(error, nullptr);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(object(failed).Compiled, 0);
  EXPECT_EQ(object(failed).Head, nullptr);

  // Without a handle nothing is left behind (LeakSanitizer).
  EXPECT_EQ(Parse(9, src, &error, nullptr, 1, 1, 2, nullptr, 0), -1);
}

// The colour callback has no argument for user data, so what it records goes into a global that
// each check clears first.
std::vector<std::tuple<int, int, int>> g_colours;
void ZENCALL record_colour(int32_t* start, int32_t* end, int32_t colour_class) {
  g_colours.emplace_back(*start, *end, colour_class);
}

TEST_F(CompilerExports, ParseCallBackColoursEveryNodeAndStaysRegistered) {
  // var(0,3) i(4,5) :(6,7) integer(8,15) ;(15,16) {-c-} begin(23,28) i(29,30)
  // :=(31,33) 12(34,36) s(37,38)... kept simple: one statement.
  const char src[] = "var i : integer; {-c-} begin i := 12; end.";
  g_colours.clear();
  TCodeObject*& c = handle();
  const char* error = nullptr;
  EXPECT_EQ(ParseCallBack(1, src, &error, &c, 0, 1, 2, nullptr, &record_colour, 0), -1);
  // Each row is start, end and class. Outside the comment, starts count from 0 and ends are
  // exclusive: 12 covers 34 and 35 and gives {34, 36, 3}. Going by the rows, class 0 is
  // punctuation, 1 names, 2 keywords, 3 numbers and 5 comments. The comment comes first because
  // the scanner reports it before the nodes are coloured.
  const std::vector<std::tuple<int, int, int>> want = {
      {19, 22, 5},  // the comment, reported by the scanner
      {0, 3, 2},   {4, 5, 1},   {6, 7, 0},   {8, 15, 2},  {15, 16, 0}, {23, 28, 2},
      {29, 30, 1}, {31, 33, 0}, {34, 36, 3}, {36, 37, 0}, {38, 41, 2}, {41, 42, 0},
  };
  EXPECT_EQ(g_colours, want);

  // Later compiles through Parse colour too; a kept success does not.
  g_colours.clear();
  TCodeObject*& again = handle();
  EXPECT_EQ(Parse(1, "begin end.", &error, &again, 0, 1, 2, nullptr, 0), -1);
  // Three nodes: begin, end and the full stop. The callback is the one registered by ParseCallBack
  // above, as Parse takes none itself.
  EXPECT_EQ(g_colours.size(), 3u);
  g_colours.clear();
  TCodeObject*& kept = handle();
  EXPECT_EQ(Parse(1, "begin end.", &error, &kept, 1, 1, 2, nullptr, 0), -1);
  EXPECT_TRUE(g_colours.empty());
  // A failed compile colours what was read.
  TCodeObject*& bad = handle();
  EXPECT_GT(Parse(1, "begin \"x\" end.", &error, &bad, 1, 1, 2, nullptr, 0), 0);
  ASSERT_FALSE(g_colours.empty());
  // The last colour is 4, the class of the string that stopped the compile; the end after it was
  // not coloured.
  EXPECT_EQ(std::get<2>(g_colours.back()), 4);

  TCodeObject*& off = handle();
  // The registration outlives the object and this test, so without this call later Parse tests
  // would go on filling g_colours.
  ParseCallBack(1, "begin end.", &error, &off, 1, 1, 2, nullptr, nullptr, 0);  // unregister
}

TEST_F(CompilerExports, CopyCodeSharesTheSourceAndCarriesTheHeader) {
  int32_t r = 0;
  // This is only a copy of the pointer, so the loop further down looks for the slot that holds it;
  // destroying through that slot clears it, and TearDown does not free the object again.
  TCodeObject* original = compiled("procedure(r : real);\r\nbegin end.", &r, false, true);
  ASSERT_EQ(r, -1);
  // A made-up address that is compared but not dereferenced. It shows that copying from null
  // answers 2 without writing the handle.
  TCodeObject* untouched = reinterpret_cast<TCodeObject*>(static_cast<std::uintptr_t>(0x1230));
  EXPECT_EQ(CopyCode(nullptr, 5, &untouched), 2);
  EXPECT_EQ(untouched, reinterpret_cast<TCodeObject*>(static_cast<std::uintptr_t>(0x1230)));

  TCodeObject*& copy = handle();
  EXPECT_EQ(CopyCode(original, 55, &copy), 1);
  EXPECT_EQ(object(copy).Owner, 55);
  EXPECT_EQ(object(copy).Compiled, 0);
  EXPECT_EQ(object(copy).Source, object(original).Source);
  const char* letters = nullptr;
  EXPECT_EQ(GetParList(copy, &letters), 1);
  EXPECT_STREQ(letters, "r");
  EXPECT_NE(letters, object(original).ParamLetters) << "the letters are the copy's own";

  // Destroying the first object leaves the copy's source readable.
  for (TCodeObject*& h : handles)
    if (h == original) DestroyCode(&h);
  // The source record is shared, so it must live on through the copy's own reference after the
  // first object is gone.
  const char* source = nullptr;
  GetSource(copy, &source);
  EXPECT_STREQ(source, "procedure(r : real);\r\nbegin end.");
  // And the copy compiles.
  EXPECT_EQ(MakeTokensToCode(copy, nullptr, 1, 2, nullptr, 0, 0), -1);
  EXPECT_EQ(object(copy).Compiled, 255);
}

TEST_F(CompilerExports, DestroyCodeLeavesARunningObjectAndItsHandle) {
  TCodeObject*& c = handle();
  CreateParseModule(1, "begin end.", &c, 0, 0);
  object_rw(c).Running = 1;
  TCodeObject* before = c;
  // DestroyCode answers 1 whether or not it destroyed anything, so only the handle tells:
  // unchanged while the object runs, null once it is freed.
  EXPECT_EQ(DestroyCode(&c), 1);
  EXPECT_EQ(c, before);
  object_rw(c).Running = 0;
  EXPECT_EQ(DestroyCode(&c), 1);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(DestroyCode(&c), 1);
  EXPECT_EQ(DestroyCode(nullptr), 1);
}

TEST_F(CompilerExports, AddedConstantsCompileToTheirValues) {
  VARIANT v;
  platform::variant_init(&v);
  v.vt = VT_BSTR;
  const std::string ascii = "wide text";
  // Widening char by char is correct only because the text is plain ASCII.
  const std::basic_string<OLECHAR> wide(ascii.begin(), ascii.end());
  v.bstrVal = platform::sys_alloc_string_len(wide.data(), static_cast<std::uint32_t>(wide.size()));
  AddConstant("Exp_Const_Wide", v);
  // Frees the wide string before any script uses it, so the constant must have its own copy. The
  // values set in v from here on own no memory and need no clearing.
  platform::variant_clear(&v);

  static const char eight[] = "eight bit";
  // This type number marks a narrow C string whose address is in byref, which is not how ordinary
  // automation strings are passed.
  v.vt = 0x100;
  v.byref = const_cast<char*>(eight);
  AddConstant("EXP_CONST_NARROW", v);
  v.vt = VT_I2;
  v.iVal = -12;
  AddConstant("exp_const_short", v);
  v.vt = VT_BOOL;
  // VARIANT_TRUE is -1, and that is the number the script sees, as the expected list below shows.
  v.boolVal = VARIANT_TRUE;
  AddConstant("exp_const_bool", v);
  v.vt = VT_R8;
  v.dblVal = 2.25;
  AddConstant("exp_const_real", v);
  v.vt = VT_DATE;
  v.date = 1.0;
  AddConstant("exp_const_date", v);  // no constant type: refused
  AddConstant(nullptr, v);

  int32_t r = 0;
  TCodeObject* c = compiled(
      "var s : string; var i : integer; var x : real;\r\n"
      "begin s := exp_const_wide; s := Exp_Const_Narrow; i := EXP_CONST_SHORT; i := exp_const_bool;\r\n"
      "x := exp_const_real; end.",
      &r);
  ASSERT_EQ(r, -1) << last_error;
  std::vector<std::string> texts;
  std::vector<double> numbers;
  for (const zenprs::TokenTypeEdit* n = object(c).Head; n; n = n->Next) {
    if (n->Kind == zenprs::NodeKind::StringLit) texts.push_back(n->Text);
    if (n->Kind == zenprs::NodeKind::Number) numbers.push_back(n->Value);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"wide text", "eight bit"}));
  // The order is that of use in the script: the short, the boolean, then the real. The two strings
  // are collected apart because they become literals.
  EXPECT_EQ(numbers, (std::vector<double>{-12, -1, 2.25}));

  // The script is what reveals the refusal: the date constant's name is unknown, so the compile
  // stops with a position.
  compiled("var i : integer; begin i := exp_const_date; end.", &r);
  EXPECT_GT(r, 0) << "a refused constant does not exist";
}

TEST_F(CompilerExports, SavedCodeRoundTripThroughAHostStream) {
  int32_t r = 0;
  TCodeObject* c =
      compiled("var i : integer; var s : string; begin if i = 1 then s := \"one\" else s := \"other\"; end.", &r);
  ASSERT_EQ(r, -1) << last_error;
  MemoryIStream stream("lead");
  // Saving starts at the stream's current position, so the four lead bytes must stay in front of
  // the code.
  stream.pos = 4;
  ASSERT_EQ(BIN_SaveCode(&stream, c), 1);
  EXPECT_EQ(stream.bytes.substr(4, 7), "ZB 2.00");
  // Back to where the code begins, not to 0, where the load would meet "lead" instead of the
  // format mark.
  stream.pos = 4;
  TCodeObject*& loaded = handle();
  ASSERT_EQ(BIN_LoadCode(&stream, 66, &loaded), 1);
  // The load must consume exactly what was saved, so that a host can store more data right behind
  // it.
  EXPECT_EQ(stream.pos, stream.bytes.size());
  EXPECT_EQ(kinds(loaded), kinds(c));
  EXPECT_EQ(object(loaded).Owner, 66);
  EXPECT_EQ(object(loaded).Compiled, 255);
  const char* text = "x";
  GetSource(loaded, &text);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(GetParList(loaded, &text), 0);
  // Jumps survive: the if's jump lands on the else.
  const zenprs::TokenTypeEdit* kwif = object(loaded).Head;
  while (kwif && kwif->Kind != zenprs::NodeKind::KwIf) kwif = kwif->Next;
  ASSERT_NE(kwif, nullptr);
  // Jumps are pointers between nodes and cannot be stored as such, so a correct target shows that
  // the load has linked them anew.
  ASSERT_NE(kwif->Jump, nullptr);
  EXPECT_EQ(kwif->Jump->Kind, zenprs::NodeKind::KwElse);
}

TEST_F(CompilerExports, SavedCodeResultsOnTheExports) {
  MemoryIStream stream;
  TCodeObject*& uncompiled = handle();
  CreateParseModule(1, "begin end.", &uncompiled, 0, 0);
  EXPECT_EQ(BIN_SaveCode(&stream, uncompiled), 100);
  EXPECT_EQ(BIN_SaveCode(&stream, nullptr), 100);
  // Both refusals come before anything is written, so the host's stream is not left with half a
  // record.
  EXPECT_EQ(stream.writes, 0);

  int32_t r = 0;
  TCodeObject* c = compiled("begin end.", &r);
  EXPECT_EQ(BIN_SaveCode(nullptr, c), 0);
  MemoryIStream broken;
  broken.fail_writes = true;
  EXPECT_EQ(BIN_SaveCode(&broken, c), 0);

  MemoryIStream other("some other format");
  other.pos = 5;
  TCodeObject* kept = reinterpret_cast<TCodeObject*>(static_cast<std::uintptr_t>(0x4440));
  EXPECT_EQ(BIN_LoadCode(&other, 0, &kept), 101);
  // On a foreign format the position goes back to where it was, so the host can try to read the
  // data another way.
  EXPECT_EQ(other.pos, 5u);
  // Explicit lengths keep the zero bytes: 7 for the mark and 12 zeros make 19 bytes, a valid
  // beginning with the rest cut off, hence 102 and not 101.
  MemoryIStream cut(std::string("ZB 2.00", 7) + std::string(12, '\0'));
  EXPECT_EQ(BIN_LoadCode(&cut, 0, &kept), 102);
  MemoryIStream failing("ZB 2.00");
  failing.fail_reads = true;
  EXPECT_EQ(BIN_LoadCode(&failing, 0, &kept), 0);
  EXPECT_EQ(BIN_LoadCode(nullptr, 0, &kept), 0);
  // None of the failed loads may write the handle, so the made-up address is still there.
  EXPECT_EQ(kept, reinterpret_cast<TCodeObject*>(static_cast<std::uintptr_t>(0x4440)));
}

TEST_F(CompilerExports, FreeAllTokensFreesAList) {
  int32_t r = 0;
  TCodeObject* c = compiled("var i : integer; begin i := 1; end.", &r);
  ASSERT_EQ(r, -1);
  zenprs::CodeObject& o = object_rw(c);
  FreeAllTokens(reinterpret_cast<TTokenNode*>(o.Head));  // LeakSanitizer sees it freed
  // The nodes are gone but the object still points at them; without this, TearDown's DestroyCode
  // would free them a second time. Compiled is cleared too, as there is no list any more.
  o.Head = nullptr;
  o.Compiled = 0;
  FreeAllTokens(nullptr);
}

#if !defined(_WIN32)
// The library switches belong to the interpreter's exports (ForViewer has
// no way back), so these cases set them in the library directly.
class CompilerSwitches : public CompilerExports {
 protected:
  // The switches live in the one library object that the tests share, so they are put back here,
  // where it happens even if an assertion ended the test early.
  void TearDown() override {
    auto& e = zenprs::library().engine;
    e.viewer_mode = false;
    e.compile_on_demand = false;
    e.keep_source = true;
    CompilerExports::TearDown();
  }
};

TEST_F(CompilerSwitches, CompileOnDemandInViewerModeLeavesTheCompileToTheRun) {
  auto& e = zenprs::library().engine;
  e.viewer_mode = true;
  e.compile_on_demand = true;
  int32_t r = 0;
  TCodeObject* c = compiled("procedure(i : integer);\r\nbegin end.", &r);
  EXPECT_EQ(r, -1);
  // The compile is put off, so the call returns success before it touches the error pointer, and
  // the object stays uncompiled.
  EXPECT_EQ(last_error, "untouched");
  EXPECT_EQ(object(c).Compiled, 0);
  EXPECT_EQ(object(c).Head, nullptr);
  // The header is still read when asked for.
  TCodeObject* h = compiled("procedure(i : integer);\r\nbegin end.", &r, false, true);
  EXPECT_EQ(r, -1);
  const char* letters = nullptr;
  EXPECT_EQ(GetParList(h, &letters), 1);
  EXPECT_STREQ(letters, "i");
}

TEST_F(CompilerSwitches, ViewerWithoutKeepSourceDropsTheSourceAfterACompile) {
  auto& e = zenprs::library().engine;
  e.viewer_mode = true;
  // Takes effect together with viewer mode: once a full compile has succeeded, the object keeps
  // its tokens and gives up its text.
  e.keep_source = false;
  int32_t r = 0;
  TCodeObject* c = compiled("begin end.", &r);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(object(c).Compiled, 255);
  const char* source = "x";
  GetSource(c, &source);
  EXPECT_EQ(source, nullptr);
  // Compiling again is the missing-source error.
  const char* error = nullptr;
  EXPECT_EQ(MakeTokensToCode(c, &error, 1, 2, nullptr, 0, 0), 0);
  EXPECT_STREQ(error, kMissingSource);

  // A failed compile keeps it; so does a header-only one.
  TCodeObject* bad = compiled("begin x end.", &r);
  EXPECT_GT(r, 0);
  // The text is still there after an error, so the object can be compiled again; the header-only
  // case below needs it for the full compile to come.
  GetSource(bad, &source);
  EXPECT_STREQ(source, "begin x end.");
  TCodeObject* header = compiled("procedure(i : integer); begin end.", &r, false, true);
  EXPECT_EQ(r, -1);
  GetSource(header, &source);
  EXPECT_NE(source, nullptr);
}
#endif

}  // namespace
