// SaveProps and LoadProps of the base cast, text and binary, and the small
// operations a host calls around them.
#include <gtest/gtest.h>

#include <string>

#include "cast_host.h"
#include "memory_istream.h"
#include "platform/ansi_text.h"

namespace {

using cast_test::CastHost;
using zen_test::MemoryIStream;

// The exact bytes of an untouched cast, which the load tests below cut up. EventHandlers keeps its
// line and trailing space though it is empty, and 12632256 is 0xC0C0C0.
const char kDefaultText[] =
    "PROPS\r\n{\r\n CastType : 1\r\n Left : 0\r\n Top : 0\r\n Width : 50\r\n Height : 50\r\n"
    " Visible : True\r\n Transparent : 0\r\n Moveable : True\r\n CanHaveFocus : False\r\n"
    " FillColor : 12632256\r\n EventHandlers : \r\n Locked : False\r\n}\r\n";

std::string error_text(VARIANT& error) {
  std::string text = error.vt == VT_BSTR ? platform::bstr_to_ansi(error.bstrVal) : "";
  platform::variant_clear(&error);
  return text;
}

TEST(CastSave, TextOfANewCast) {
  CastHost host;
  LXCAST* c = host.make();
  MemoryIStream s;
  EXPECT_EQ(c->lpVtbl->SaveProps(c, 1, &s), 1);
  EXPECT_EQ(s.bytes, kDefaultText);
}

TEST(CastSave, TextAndBinaryRoundTrip) {
  for (uint8_t text : {1, 0}) {
    CastHost host;
    LXCAST* a = host.make("a");
    a->CastType = 7;
    a->Left = -12;
    a->Top = 300;
    a->Width = 9;
    a->Height = 1000;
    a->Visible = 0;
    a->Transparent = 4;
    a->CanHaveFocus = 1;
    a->FillColor = 0x123456;
    a->Locked = 1;
    a->lpVtbl->SetEventHandlers(a, "Score!Member");
    MemoryIStream s;
    ASSERT_EQ(a->lpVtbl->SaveProps(a, text, &s), 1);
    if (!text) {
      // 13 bytes of fixed fields, a 4-byte length and the 12 characters of "Score!Member".
      EXPECT_EQ(s.bytes.size(), 13u + 4 + 12);
    }
    // The extra data shows that loading stops exactly at the end of the cast's own, neither short
    // of it nor beyond.
    s.bytes += "next";
    s.pos = 0;
    LXCAST* b = host.make("b");
    VARIANT error{};
    ASSERT_EQ(b->lpVtbl->LoadProps(b, text, &s, &error), 1) << error_text(error);
    EXPECT_EQ(b->CastType, 7);
    EXPECT_EQ(b->Left, -12);
    EXPECT_EQ(b->Top, 300);
    EXPECT_EQ(b->Width, 9);
    EXPECT_EQ(b->Height, 1000);
    // The bounds are worked out again from the loaded fields: -12 + 9 = -3, and 300 + 1000 = 1300
    // below.
    EXPECT_EQ(b->Bounds.Right, -3);
    EXPECT_EQ(b->Bounds.Bottom, 1300);
    EXPECT_EQ(b->Visible, 0);
    EXPECT_EQ(b->Transparent, 4);
    EXPECT_EQ(b->CanHaveFocus, text ? 255 : 1);  // text stores true as 255
    EXPECT_EQ(b->Moveable, text ? 255 : 1);
    EXPECT_STREQ(b->EventHandlers, "Score!Member");
    EXPECT_EQ(b->FillColor, text ? 0x123456 : 0xC0C0C0);  // not in the binary form
    // Locked is missing from the binary form as well, so there b keeps the 0 of a new cast.
    EXPECT_EQ(b->Locked, text ? 255 : 0);
    EXPECT_EQ(s.bytes.substr(s.pos), "next");
  }
}

TEST(CastSave, NestedAtTheSharedLevel) {
  CastHost host;
  LXCAST* a = host.make("a");
  LXCAST* b = host.make("b");
  MemoryIStream s;
  // A nesting level left above 0 by this save would make the second block differ from the first.
  a->lpVtbl->SaveProps(a, 1, &s);
  b->lpVtbl->SaveProps(b, 1, &s);
  EXPECT_EQ(s.bytes, std::string(kDefaultText) + kDefaultText);  // the level is back at 0 after each
}

TEST(CastLoad, EachMissingEntryIsNamed) {
  // EventHandlers and Locked are not listed because a text without them still loads.
  const char* required[] = {"CastType", "Left",    "Top",          "Width",    "Height",
                            "Visible",  "Transparent", "Moveable", "CanHaveFocus", "FillColor"};
  for (const char* name : required) {
    std::string text = kDefaultText;
    // The space before and the colon after make the match a whole entry name. The erase then takes
    // the line with its line break, the 2 being the length of "\r\n".
    const std::size_t at = text.find(std::string(" ") + name + " :");
    text.erase(at, text.find("\r\n", at) + 2 - at);
    CastHost host;
    LXCAST* c = host.make();
    MemoryIStream s(text);
    VARIANT error{};
    EXPECT_EQ(c->lpVtbl->LoadProps(c, 1, &s, &error), 0) << name;
    EXPECT_EQ(error_text(error), "\"" + std::string(name) + "\" expected!");
  }
}

TEST(CastLoad, BracesOptionalEntriesAndBadValues) {
  // An empty stream or another heading counts as success with nothing loaded. The fourth row drops
  // the last three characters, "}" and its line break, as sizeof also counts the closing zero. The
  // fifth shows that an unreadable boolean loads as false, that TRUE and true are both accepted
  // and that a blank line before the brace is skipped.
  const struct {
    std::string text;
    uint8_t answer;
    const char* error;
  } cases[] = {
      {"", 1, ""},
      {"OTHER\r\n{\r\n}\r\n", 1, ""},
      {"PROPS\r\n CastType : 1\r\n", 0, "\"{\" expected!"},
      {std::string(kDefaultText).substr(0, sizeof kDefaultText - 4), 0, "\"}\" expected!"},
      {"PROPS\r\n{\r\nCastType : 1\r\nLeft : 1\r\nTop : 2\r\nWidth : 3\r\nHeight : 4\r\nVisible : x\r\n"
       "Transparent : 0\r\nMoveable : TRUE\r\nCanHaveFocus : true\r\nFillColor : 0\r\n\r\n}\r\n",
       1, ""},
      {"PROPS\r\n{\r\nCastType : 1\r\nLeft : one\r\n", 0, "'one' is not a valid integer value"},
      {"PROPS\r\n{\r\nCastType : 1\r\nLeft : 40000\r\n", 0, "\"Left\" out of range!"},
      {"PROPS\r\n{\r\nCastType : 256\r\n", 0, "\"CastType\" out of range!"},
  };
  for (const auto& t : cases) {
    CastHost host;
    LXCAST* c = host.make();
    c->lpVtbl->SetEventHandlers(c, "Old");
    MemoryIStream s(t.text);
    VARIANT error{};
    EXPECT_EQ(c->lpVtbl->LoadProps(c, 1, &s, &error), t.answer) << t.text;
    EXPECT_EQ(error_text(error), t.error) << t.text;
  }
  CastHost host;
  LXCAST* c = host.make();
  c->lpVtbl->SetEventHandlers(c, "Old");
  c->Locked = 1;
  // Picks the fifth row by its index, so a row added above it breaks this part.
  MemoryIStream s(cases[4].text);
  VARIANT error{};
  c->lpVtbl->LoadProps(c, 1, &s, &error);
  EXPECT_EQ(c->EventHandlers, nullptr);  // absent clears it
  EXPECT_EQ(c->Locked, 0);
  EXPECT_EQ(c->Visible, 0);
  EXPECT_EQ(c->Moveable, 255);
  EXPECT_EQ(c->Bounds.Right, 4);
}

TEST(CastLoad, ShortBinaryFails) {
  // The first stream is one byte short of the 13 fixed bytes. The second has them all, then a
  // length of 9 followed by only 3 characters. The count 7 keeps the zero bytes, at which a plain
  // C string would end.
  for (const std::string& bytes : {std::string(12, '\1'), std::string(13, '\1') + std::string("\x09\0\0\0abc", 7)}) {
    CastHost host;
    LXCAST* c = host.make();
    MemoryIStream s(bytes);
    VARIANT error{};
    EXPECT_EQ(c->lpVtbl->LoadProps(c, 0, &s, &error), 0);
    EXPECT_EQ(error_text(error), "Error reading properties!");
  }
}

TEST(CastAccessors, KeepWhatTheHostSets) {
  CastHost host;
  LXCAST* c = host.make("Cast 1", 3, 4);
  const LXCASTVTBL& t = *c->lpVtbl;
  t.SetHostFlag(c, 9);
  EXPECT_EQ(t.GetHostFlag(c), 9);
  t.SetHostValue1(c, -1);
  EXPECT_EQ(t.GetHostValue1(c), -1);
  t.SetHostValue2(c, 77);
  EXPECT_EQ(t.GetHostValue2(c), 77);
  t.SetName(c, "Renamed");
  EXPECT_STREQ(t.GetName(c), "Renamed");
  t.SetEventHandlers(c, "S!M");
  EXPECT_STREQ(t.GetEventHandlers(c), "S!M");
  EXPECT_EQ(t.GetTypeName(c), nullptr);
  EXPECT_EQ(t.GetTypeInfo(c), nullptr);
  EXPECT_EQ(t.GetReserved1(c), 0);
  EXPECT_EQ(t.GetReserved2(c), 0);
  EXPECT_EQ(t.HasEventCode(c), 0);
  EXPECT_EQ(t.Reserved9(c), 1);
  EXPECT_EQ(t.Reserved10(c), 1);
  EXPECT_EQ(t.Reserved15(c), 0);
  EXPECT_EQ(t.Reserved19(c), 0);
  t.Reserved7(c);
  t.Reserved8(c);
  VARIANT v{};
  v.vt = VT_BSTR;
  v.bstrVal = platform::ansi_to_bstr("released");
  EXPECT_EQ(t.Reserved16(c, 1, 2, &v, 3), 1);
  EXPECT_EQ(v.vt, VT_EMPTY);
  // A non-null pointer that is not followed, there only so that GetEventCode can be seen to null
  // it although it answers 0; cell below does the same for CloneCast.
  TCodeObject* code = reinterpret_cast<TCodeObject*>(&host);
  EXPECT_EQ(t.SetEventCode(c, -1, nullptr), 0);
  EXPECT_EQ(t.GetEventCode(c, -1, &code), 0);
  EXPECT_EQ(code, nullptr);
  LXCAST** cell = reinterpret_cast<LXCAST**>(&host);
  EXPECT_EQ(t.CloneCast(c, &cell), 0);
  EXPECT_EQ(cell, nullptr);
  t.Construct(c);
  EXPECT_EQ(c->HostData, 0);

  // Replaces the name, the host value 77 and the numbers 3 and 4 set earlier in this test, so each
  // check sees a change.
  const LXCASTINFO info{"Info name", "extra", 1234, -7, 8, 0};
  t.SetCastInfo(c, &info);
  EXPECT_STREQ(c->Name, "Info name");
  EXPECT_STREQ(t.GetExtraText(c), "extra");
  EXPECT_EQ(c->HostValue2, 1234);
  EXPECT_EQ(c->NumberA, -7);
  EXPECT_EQ(c->NumberB, 8);
}

}  // namespace
