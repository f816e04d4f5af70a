// The plug-in's entry points and a new cast's start values, read the way a
// host reads them: through the exports and the LXCAST record.
#include <gtest/gtest.h>

#include <string>

#include "cast_host.h"

namespace {

using cast_test::CastHost;

TEST(CastExports, AnswerThePluginTexts) {
  CastHost host;
  ASSERT_TRUE(host.loaded());
  EXPECT_STREQ(host.exports.znx_version(), "2.00");
  EXPECT_STREQ(host.exports.cast_name(), "LxClient");
  EXPECT_STREQ(host.exports.info(), "p:LxClient.ZNX");
  // The old entry point exists but creates nothing, whatever its arguments.
  EXPECT_EQ(host.exports.create_old(1, 2, 3, 4, 5, 6, 7, 8), 0);
#if defined(_WIN32)
  EXPECT_NE(host.exports.big_icon(), 0);  // the bitmap resource, loaded with the library
#else
  EXPECT_EQ(host.exports.big_icon(), 0);
#endif
}

TEST(CastExports, CreateOnlyForVersionTwo) {
  CastHost host;
  ASSERT_TRUE(host.loaded());
  for (int32_t version : {0, 1, 3, -2}) {
    // The host's address serves only as a recognisable non-null value and isn't dereferenced.
    // Finding it unchanged shows that a refused call doesn't write to the output, not even a null.
    LXCAST** cell = reinterpret_cast<LXCAST**>(&host);
    EXPECT_EQ(host.exports.create_version("x", 1, 2, 3, 4, nullptr, 0, version, &cell), 0) << version;
    EXPECT_EQ(cell, reinterpret_cast<LXCAST**>(&host));
  }
  // The version is right here, but without a place for the result the call must return 0 and not
  // write through the null pointer.
  EXPECT_EQ(host.exports.create_version("x", 1, 2, 3, 4, nullptr, 0, 2, nullptr), 0);
}

// Reads the record's fields directly, as a host does, so a change to the layout or to a default
// value shows up here.
TEST(CastExports, ANewCastHasItsStartValues) {
  CastHost host;
  LXCAST* c = host.make("Cast 1", -3, 70);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->Name, "Cast 1");
  EXPECT_EQ(c->HostData, 0);
  EXPECT_NE(c->Owner, 0);
  EXPECT_EQ(c->TypeName, nullptr);
  EXPECT_EQ(c->EventHandlers, nullptr);
  EXPECT_EQ(c->FillColor, 0xC0C0C0);
  EXPECT_EQ(c->CastType, 1);
  EXPECT_EQ(c->Left, 0);
  EXPECT_EQ(c->Width, 50);
  EXPECT_EQ(c->Bounds.Left, 0);
  EXPECT_EQ(c->Bounds.Top, 0);
  // The bounds agree with the separate position and size fields: left 0 plus width 50 gives right
  // 50.
  EXPECT_EQ(c->Bounds.Right, 50);
  EXPECT_EQ(c->Bounds.Bottom, 50);
  EXPECT_EQ(c->UpdateArea.Right, 0);
  // Flags are compared with zero only, so any nonzero value counts as true.
  EXPECT_NE(c->Visible, 0);
  EXPECT_NE(c->Moveable, 0);
  EXPECT_EQ(c->CanHaveFocus, 0);
  EXPECT_EQ(c->Transparent, 0);
  // The two numbers given to make() arrive in order, and the negative one keeps its sign.
  EXPECT_EQ(c->NumberA, -3);
  EXPECT_EQ(c->NumberB, 70);
  EXPECT_EQ(c->Movie, CastHost::kMovie);
  EXPECT_EQ(c->Score, CastHost::kScore);
  EXPECT_NE(c->InfoCallback, nullptr);
  EXPECT_EQ(c->Playing, 0);
}

TEST(CastExports, TablesOfferTheBasePropertiesAndSetFocus) {
  CastHost host;
  LXCAST* c = host.make();
  ASSERT_NE(c, nullptr);
  // Fatal on purpose: the loop indexes the entries up to this count.
  ASSERT_EQ(c->PropertyTable->Count, 11);
  std::string names;
  for (int i = 0; i < c->PropertyTable->Count; ++i) {
    const LXPROPENTRY& e = c->PropertyTable->Entries[i];
    // Ids follow the table order from 100, so Name is 100 and EventHandlers, the eleventh entry,
    // is 110. Inserting an entry would shift the ids after it.
    EXPECT_EQ(e.Id, 100 + i);
    EXPECT_EQ(e.Reserved, 0);
    // Joins each name with its type number, so one comparison covers names, types and order.
    names += std::string(e.Name) + ":" + std::to_string(e.VarType) + " ";
  }
  EXPECT_EQ(names,
            "Name:8 CanHaveFocus:11 HasFocus:11 Height:3 Left:3 Moveable:11 Top:3 Transparent:3 Visible:11 "
            "Width:3 EventHandlers:8 ");
  EXPECT_EQ(c->EventTable->Count, 0);
  ASSERT_EQ(c->MethodTable->Count, 1);
  EXPECT_STREQ(c->MethodTable->Entries[0].Name, "SetFocus");
  EXPECT_EQ(c->MethodTable->Entries[0].Id, 100);
  EXPECT_EQ(c->MethodTable->Entries[0].Params, nullptr);
}

TEST(CastExports, EachCastHasItsOwnOwnerHandleAndFreeingOneLeavesTheOther) {
  CastHost host;
  LXCAST* a = host.make("a");
  LXCAST* b = host.make("b");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->Owner, b->Owner);
  host.free(a);
  // Called through b's function table after a is freed, so neither that table nor b's name may
  // belong to a.
  EXPECT_STREQ(b->lpVtbl->GetName(b), "b");
}

}  // namespace
