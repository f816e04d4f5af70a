// The lookup end to end under Wine: the pointer rests over a window, the
// server asks the text-source plug-in for the word and posts it to the hub,
// the hub calls the book's client object in the host player's process, the
// cast runs its OnInfo script, and the script prints the word's entry from
// the book's archive base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookup_trip.h"

namespace {

using lookuptrip::LookupTrip;

TEST(LookupTrip, APointerRestingOverAWordBringsItsEntryIntoTheBooksScript) {
  const lookuptrip::Book book = lookuptrip::sample_book();
  LookupTrip trip;
  ASSERT_TRUE(trip.make_base(book.entries)) << trip.failure();
  ASSERT_TRUE(trip.start_server()) << trip.failure();
  ASSERT_TRUE(trip.open_book(book.script)) << trip.failure();
  ASSERT_TRUE(trip.look_up("apple", 2)) << trip.failure();

  const std::wstring post = L"apple<MOUSEPOS x=\"380\" y=\"260\"/><MSG type=\"MOUSEMOVE\"/>";
  EXPECT_EQ(trip.posts(), std::vector<std::wstring>{post});
  EXPECT_EQ(trip.printed(), (std::vector<std::string>{
                                "OnInfo: apple<MOUSEPOS x=\"380\" y=\"260\"/><MSG type=\"MOUSEMOVE\"/>",
                                "apple: the round fruit of a tree of the rose family.",
                            }));
  EXPECT_TRUE(trip.close_book()) << trip.failure();
}

}  // namespace
