// A cast object of the library's classes is the LXCAST record of the
// contract: the fields sit where a host reads them and the table slots
// reach the class's operations.
#include <gtest/gtest.h>

#include "cast/cast_base.h"
#include "library.h"

namespace {

template <typename A, typename B>
std::ptrdiff_t distance(const A* a, const B* b) {
  return reinterpret_cast<const char*>(b) - reinterpret_cast<const char*>(a);
}

TEST(CastLayout, ClassFieldsSitAtTheRecordsOffsets) {
  lxclient::CastArgs args;
  args.name = "layout";
  auto* cast = new lxclient::TCast_02(lxclient::library(), args);
  LXCAST** cell = lxclient::place_in_cell(lxclient::library(), cast);
  ASSERT_NE(cell, nullptr);
  LXCAST* r = *cell;
  ASSERT_EQ(static_cast<void*>(r), static_cast<void*>(cast));
  EXPECT_EQ(distance(cast, &cast->HostData), distance(r, &r->HostData));
  EXPECT_EQ(distance(cast, &cast->HostFlag), distance(r, &r->HostFlag));
  EXPECT_EQ(distance(cast, &cast->Left), distance(r, &r->Left));
  EXPECT_EQ(distance(cast, &cast->LibraryState), distance(r, &r->LibraryState));
  EXPECT_STREQ(r->lpVtbl->GetName(r), "layout");
  r->lpVtbl->SetHostValue2(r, 5);
  EXPECT_EQ(cast->GetHostValue2(), 5);
  const int32_t owner = r->Owner;
  EXPECT_EQ(lxclient::library().casts.find_by_owner(owner), cast);
  r->lpVtbl->FreeCast(r, cell);
  EXPECT_EQ(lxclient::library().casts.find_by_owner(owner), nullptr);
}

}  // namespace
