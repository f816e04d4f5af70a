/*
 * Pins the exact string lookup_text builds: the info, then a MOUSEPOS element if a point is given,
 * then a MSG element named by the kind if the flag is true.
 */
#include <gtest/gtest.h>

#include "lookup/lookup_text.h"

using lxserver::lookup_text;
using lxserver::Point;

TEST(LookupText, ExampleOfAMouseLookup) {
  EXPECT_EQ(lookup_text("T", 1, Point{120, 45}, true),
            "T<MOUSEPOS x=\"120\" y=\"45\"/><MSG type=\"MOUSEMOVE\"/>");
}

TEST(LookupText, EveryKindNamesItself) {
  const struct {
    int kind;
    const char* element;
  } cases[] = {{1, "<MSG type=\"MOUSEMOVE\"/>"},      {2, "<MSG type=\"MOUSEMOVECTRL\"/>"},
               {3, "<MSG type=\"MOUSEMOVESHIFT\"/>"}, {4, "<MSG type=\"HOTKEY\"/>"},
               {5, "<MSG type=\"HOTKEYCTRL\"/>"}};
  for (const auto& c : cases)
    EXPECT_EQ(lookup_text("info", c.kind, std::nullopt, true), std::string("info") + c.element);
}

TEST(LookupText, PositionAndMessageAreOptional) {
  EXPECT_EQ(lookup_text("x", 4, std::nullopt, false), "x");
  // A point at 0,0 still counts as a position; only nullopt leaves the element out.
  EXPECT_EQ(lookup_text("", 2, Point{0, 0}, false), "<MOUSEPOS x=\"0\" y=\"0\"/>");
}

TEST(LookupText, NegativeAndExtremeCoordinates) {
  EXPECT_EQ(lookup_text("", 1, Point{-1280, -5}, false), "<MOUSEPOS x=\"-1280\" y=\"-5\"/>");
  EXPECT_EQ(lookup_text("", 1, Point{INT32_MIN, INT32_MAX}, false),
            "<MOUSEPOS x=\"-2147483648\" y=\"2147483647\"/>");
}

TEST(LookupText, InfoIsCopiedAsItIs) {
  // Nine bytes: six ASCII characters, markup among them, and three that are not valid UTF-8, so
  // escaping or re-encoding would fail the comparison.
  const std::string info("a<b>\"&\xE6\xF8\xE5", 9);
  EXPECT_EQ(lookup_text(info, 4, std::nullopt, true), info + "<MSG type=\"HOTKEY\"/>");
}
