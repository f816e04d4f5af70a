/*
 * Follows named constants from the built-in array, through the lookup table, into compiled code.
 * The first tests check the array and the table alone: names fold to lower case, and a variant's
 * type number decides whether a value is accepted and as which type. The ConstantScripts tests
 * then compile small scripts against the fixture's table and look at nodes by their position in
 * the token list, where a constant's name has turned into a number or a string literal. Constants
 * must be in the table before the script that uses them is compiled.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "compiler/constants.h"
#include "compiler_fixture.h"

namespace zenprs::testing {
namespace {

using K = NodeKind;

TEST(Constants, BuiltinSetIsInTheDocumentedOrderWithItsValues) {
  std::size_t n = 0;
  const BuiltinConstant* c = builtin_constants(&n);
  // Stops the test on a wrong count, because the anchors below index the array directly, up to
  // 133.
  ASSERT_EQ(n, 134u);
  // Anchors along the list: the interleaving of own and SDK constants.
  struct At {
    std::size_t index;
    const char* name;
    std::int32_t value;
  } anchors[] = {
      {0, "FAILURE", 0},
      {10, "PF_WIN2000", 3},
      {25, "ERR_OTHER_ERROR", 1111},
      {26, "DISP_E_UNKNOWNINTERFACE", static_cast<std::int32_t>(0x80020001u)},
      {41, "E_OUTOFMEMORY", static_cast<std::int32_t>(0x8007000Eu)},
      {42, "ERR_ILLEGAL_MOVIE", 2000},
      {44, "ERR_ILLEGAL_CASTMEMBER", 2002},
      {45, "WM_MOUSEMOVE", 0x200},
      {60, "WM_KEYLAST", 0x108},
      {62, "WM_MOUSELAST", 0x20A},
      {63, "WM_MOUSECLICKFIRST", 513},
      {64, "WM_MOUSECLICKLAST", 521},
      {65, "DRIVE_UNKNOWN", 0},
      {72, "MK_CONTROL", 8},
      {77, "GWL_EXSTYLE", -20},
      {79, "WS_EX_ACCEPTFILES", 0x10},
      {99, "WS_EX_WINDOWEDGE", 0x100},
      {100, "WS_BORDER", 0x800000},
      {117, "WS_POPUP", static_cast<std::int32_t>(0x80000000u)},
      {118, "WS_POPUPWINDOW", static_cast<std::int32_t>(0x80880000u)},
      {126, "WS_VSCROLL", 0x200000},
      {127, "Program_Files", 10},
      {133, "AppData", 15},
  };
  for (const At& a : anchors) {
    EXPECT_STREQ(c[a.index].name, a.name) << a.index;
    EXPECT_EQ(c[a.index].value, a.value) << a.name;
  }
  std::set<std::string> names;
  // Names are folded before they go into the set, so two that differ only in case would count as
  // one and bring the size below 134. The table looks names up without regard to case, so such a
  // pair would clash there.
  for (std::size_t k = 0; k < n; ++k) names.insert(lower_ascii_copy(c[k].name));
  EXPECT_EQ(names.size(), 134u);  // no name twice
}

// The table stores plain values, each really a valuetype pointer; this callback, given to the
// table's constructor, turns one back into its pointer and deletes it.
void dispose_entry(TAVL::Value v) { delete reinterpret_cast<valuetype*>(v); }

TEST(Constants, TableFindsEveryBuiltinCaseInsensitively) {
  TAVL t(dispose_entry);
  build_constant_table(t);
  std::size_t n = 0;
  const BuiltinConstant* c = builtin_constants(&n);
  for (std::size_t k = 0; k < n; ++k) {
    const valuetype* v = find_constant(t, c[k].name);
    // An assertion, not an expectation, since the next lines dereference the result.
    ASSERT_NE(v, nullptr) << c[k].name;
    EXPECT_EQ(v->Type, kTypeInteger);
    EXPECT_EQ(v->IntValue, c[k].value);
    // The entry keeps the lower-case spelling, not the one in the array: "GWL_EXSTYLE" is stored
    // as "gwl_exstyle".
    EXPECT_EQ(v->Name, lower_ascii_copy(c[k].name));
  }
  for (const char* name : {"success", "Success", "SUCCESS"}) EXPECT_EQ(find_constant(t, name)->IntValue, 1);
  EXPECT_EQ(find_constant(t, "nosuch"), nullptr);
}

TEST(Constants, VariantTypesThatMayBeAdded) {
  struct Row {
    std::uint16_t vt;
    bool ok;
    std::uint8_t type;
  } rows[] = {{2, true, kTypeInteger}, {3, true, kTypeInteger}, {11, true, kTypeInteger},
              {17, true, kTypeInteger}, {4, true, kTypeReal},   {5, true, kTypeReal},
              {8, true, kTypeString},   {256, true, kTypeString}, {0, false, 0},
              {1, false, 0},            {7, false, 0},          {9, false, 0},
              {12, false, 0},           {16, false, 0},         {18, false, 0},
              {20, false, 0},           {0x2003, false, 0},     {0x4003, false, 0}};
  for (const Row& r : rows) {
    // Starts at a number that no accepted row expects, so a call that answers true without setting
    // the type fails. For refused types the output is not looked at.
    std::uint8_t type = 99;
    EXPECT_EQ(constant_type_of_variant(r.vt, &type), r.ok) << r.vt;
    if (r.ok) {
      EXPECT_EQ(type, r.type) << r.vt;
    }
  }
}

TEST(Constants, AddingFromAVariantTypeRefusesTheUntyped) {
  TAVL t(dispose_entry);
  ConstantValue b;
  b.vartype = 11;
  // Type 11 is the variant boolean, whose true is -1. It becomes an integer constant with that
  // value unchanged, not 1.
  b.int_value = -1;
  EXPECT_TRUE(add_constant(t, "Yes", b));
  EXPECT_EQ(find_constant(t, "yes")->IntValue, -1);
  ConstantValue d;
  d.vartype = 5;
  d.real_value = 2.25;
  EXPECT_TRUE(add_constant(t, "D", d));
  EXPECT_EQ(find_constant(t, "d")->RealValue, 2.25);
  ConstantValue str;
  str.vartype = 8;
  str.text = "abc";
  EXPECT_TRUE(add_constant(t, "Str", str));
  EXPECT_EQ(find_constant(t, "STR")->StrValue, "abc");
  EXPECT_EQ(find_constant(t, "STR")->Type, kTypeString);
  ConstantValue date;
  date.vartype = 7;
  EXPECT_FALSE(add_constant(t, "When", date));
  // A refusal must leave no half-made entry behind, so the name is looked up after the false
  // result.
  EXPECT_EQ(find_constant(t, "when"), nullptr);
  ConstantValue dispatch;
  dispatch.vartype = 9;
  EXPECT_FALSE(add_constant(t, "Obj", dispatch));
  EXPECT_EQ(find_constant(t, "obj"), nullptr);
}

class ConstantScripts : public CompilerTest {};

TEST_F(ConstantScripts, ConstantsCompileToTheirValues) {
  ASSERT_TRUE(compile("var i : integer; begin i := success + SUCCESS + Success + GWL_EXSTYLE end.").ok);
  auto n = nodes_of(head());
  // Counting tokens from 0, "var i : integer ; begin i :=" fills 0 to 7, so the three spellings of
  // success sit at 8, 10 and 12 with plus signs between them, and GWL_EXSTYLE is at 14.
  for (int k : {8, 10, 12}) {
    EXPECT_EQ(n[k]->Kind, K::Number);
    EXPECT_EQ(n[k]->Value, 1);
    EXPECT_TRUE(n[k]->Text.empty());
  }
  EXPECT_EQ(n[14]->Kind, K::Number);
  EXPECT_EQ(n[14]->Value, -20);
  EXPECT_EQ(n[14]->Code, 0);
}

TEST_F(ConstantScripts, AddedConstantsOfEachType) {
  add_string_constant(st.constants, "Greeting", "hello");
  add_real_constant(st.constants, "HALF", 0.5);
  add_integer_constant(st.constants, "Answer", 42);
  ASSERT_TRUE(compile("var s : string; var r : real; var i : integer; "
                      "begin s := greeting; r := half; i := ANSWER end.")
                  .ok);
  // Three declarations of five tokens each take 0 to 14 and begin is 15, which puts the assigned
  // values at 18, 22 and 26.
  auto n = nodes_of(head());
  EXPECT_EQ(n[18]->Kind, K::StringLit);
  EXPECT_EQ(n[18]->Text, "hello");
  EXPECT_EQ(n[22]->Kind, K::Number);
  EXPECT_EQ(n[22]->Value, 0.5);
  EXPECT_EQ(n[26]->Kind, K::Number);
  EXPECT_EQ(n[26]->Value, 42);
  // The type rules apply to the constant's type.
  EXPECT_EQ(compile("var i : integer; begin i := half end.").message, "Type mismatch");
  EXPECT_EQ(compile("var i : integer; begin i := greeting end.").message, "Type mismatch");
}

TEST_F(ConstantScripts, AddingAnExistingNameKeepsTheFirstReachable) {
  add_integer_constant(st.constants, "SUCCESS", 99);
  ASSERT_TRUE(compile("var i : integer; begin i := success end.").ok);
  double v = nodes_of(head())[8]->Value;
  // The order among equal names is left open on purpose; what counts is that a duplicate neither
  // breaks the compile nor makes the name unreachable.
  EXPECT_TRUE(v == 1 || v == 99);  // both are in the table; one answers
  EXPECT_NE(find_constant(st.constants, "success"), nullptr);
}

TEST_F(ConstantScripts, AVariableHidesAConstant) {
  ASSERT_TRUE(compile("var desktop : string; begin desktop := \"x\"; desktop := desktop end.").ok);
  auto n = nodes_of(head());
  // Node 12 is the desktop on the right of the second assignment. Had a constant been taken, it
  // would have become a literal as in the tests above; as a variable it stays an Ident.
  EXPECT_EQ(n[12]->Kind, K::Ident);
  EXPECT_EQ(n[12]->Code, 1);
}

}  // namespace
}  // namespace zenprs::testing
