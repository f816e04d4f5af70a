// The lookup client cast: start values and tables through the export, the
// connection through a double of the lookup link, properties, events,
// cloning, and the property text.
#include <gtest/gtest.h>

#include <string>

#include "cast_host.h"
#include "lookup_double.h"
#include "memory_istream.h"
#include "copydata_window.h"
#include "script_host.h"
#include "platform/ansi_text.h"
#include "variants.h"
#include "zenprs.h"

namespace {

using cast_test::CastHost;
using cast_test::LookupDouble;
using cast_test::message;
using zen_test::MemoryIStream;

// The source a cast has until another is set. It is 43 characters long with its line ends and the
// two blanks in the body: 26 + 2 + 5 + 2 + 2 + 2 + 4. The saved text further down writes that
// number as its length.
const char kDefaultOnInfo[] = "Procedure(_Info : String);\r\nBegin\r\n  \r\nEnd.";

// Answers a marker text when the cast has no code or the code has no source, so a failing
// comparison shows which step failed instead of reading through a null pointer.
std::string source_of(LXCAST* c) {
  TCodeObject* code = nullptr;
  if (c->lpVtbl->GetEventCode(c, -1, &code) != 1 || !code) return "<none>";
  const char* text = nullptr;
  GetSource(code, &text);
  return text ? text : "<no source>";
}

// Clears the variant as well as reading it, so the text can be taken once per load. A variant that
// holds no string gives an empty text.
std::string error_text(VARIANT& error) {
  std::string text = error.vt == VT_BSTR ? platform::bstr_to_ansi(error.bstrVal) : "";
  platform::variant_clear(&error);
  return text;
}

int32_t play(LXCAST* c, LXSLOT id, LXSLOT param1 = 0) {
  const LXMESSAGE m = message(id, param1);
  return c->lpVtbl->PlayMessage(c, &m);
}

// The result owns a wide string, so the caller has to clear it.
VARIANT wide(const char* text) {
  VARIANT v;
  lxclient::wide_variant(text, v);
  return v;
}

VARIANT boolean(bool b) { return lxclient::boolean_variant(b); }

// The position asked for, 5 and 6, doesn't show in the bounds: the cast is placed at -50 and
// hidden, 10 wide and 10 high.
TEST(LxClientCast, TheExportMakesAnInvisibleLookupClientWithItsTables) {
  CastHost host;
  LXCAST* c = host.make_client("Lookup", 5, 6);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->CastType, 8);
  EXPECT_EQ(c->Bounds.Left, -50);
  EXPECT_EQ(c->Bounds.Top, -50);
  EXPECT_EQ(c->Bounds.Right, -40);
  EXPECT_EQ(c->Bounds.Bottom, -40);
  EXPECT_EQ(c->Visible, 0);
  EXPECT_EQ(c->Transparent, 4);
  EXPECT_EQ(c->CanHaveFocus, 0);
  EXPECT_STREQ(c->lpVtbl->GetTypeName(c), "LxClient");
  EXPECT_STREQ(c->lpVtbl->GetTypeInfo(c), "p:LxClient.ZNX");
  EXPECT_EQ(c->BigIcon, host.exports.big_icon());
  // Flattens the table to "name:id:type " items, so one comparison covers order, ids and types.
  // Type 8 is VT_BSTR and 11 is VT_BOOL.
  std::string props;
  for (int i = 0; i < c->PropertyTable->Count; ++i) {
    const LXPROPENTRY& e = c->PropertyTable->Entries[i];
    props += std::string(e.Name) + ":" + std::to_string(e.Id) + ":" + std::to_string(e.VarType) + " ";
  }
  EXPECT_EQ(props, "Name:100:8 Enabled:200:11 ClientInfo:201:8 Book:203:8 AutoConnect:204:11 ");
  ASSERT_EQ(c->EventTable->Count, 1);
  EXPECT_STREQ(c->EventTable->Entries[0].Name, "OnInfo");
  EXPECT_EQ(c->EventTable->Entries[0].Id, -1);
  EXPECT_STREQ(c->EventTable->Entries[0].Params, "s");
  ASSERT_EQ(c->MethodTable->Count, 2);
  EXPECT_STREQ(c->MethodTable->Entries[0].Name, "BroadCast");
  EXPECT_EQ(c->MethodTable->Entries[0].Id, 500);
  EXPECT_STREQ(c->MethodTable->Entries[0].Params, "s");
  EXPECT_STREQ(c->MethodTable->Entries[1].Name, "Connect");
  EXPECT_EQ(c->MethodTable->Entries[1].Id, 501);
  EXPECT_EQ(c->lpVtbl->HasEventCode(c), 1);
  EXPECT_EQ(source_of(c), kDefaultOnInfo);
}

TEST(LxClientCast, StartConnectsOnlyWithAutoConnectAndConnectRegistersOnce) {
  // Client objects keep a reference into the link's record, so the link is declared before the
  // host and destroyed after it.
  LookupDouble link;
  CastHost host;
  LXCAST* c = host.make_local_client();
  ASSERT_NE(c, nullptr);
  VARIANT off = boolean(false);
  ASSERT_EQ(c->lpVtbl->SetProp(c, 204, &off), 1);
  VARIANT info = wide("book A");
  ASSERT_EQ(c->lpVtbl->SetProp(c, 201, &info), 1);
  // The variant is cleared long before the connection is made, yet the client must still get "book
  // A": the cast has to keep its own copy of the text.
  platform::variant_clear(&info);
  EXPECT_EQ(play(c, LXMSG_START), 0);
  // With AutoConnect off the start still answers 0, but it must not even create a client object.
  EXPECT_EQ(link.record.created, 0);
  EXPECT_EQ(c->lpVtbl->CallMethod(c, 501), 1);
  // The second call answers 1 like the first. The counts below show that it reuses the connection
  // rather than making another client.
  EXPECT_EQ(c->lpVtbl->CallMethod(c, 501), 1);
  EXPECT_EQ(link.record.created, 1);
  EXPECT_EQ(link.record.registered, 1);
  EXPECT_EQ(link.record.owner, c->Owner);
  EXPECT_NE(link.record.callback, 0);
  EXPECT_EQ(link.record.client_info, "book A");
}

// A stop releases the client object; it unregisters unless param 1 is 2,
// and a failed unregistration is the stop's error answer.
TEST(LxClientCast, StopReleasesAndUnregistersUnlessAskedNotTo) {
  // Param 1 decides whether unregister is called, and its failure decides the answer. In the last
  // row the client would fail to unregister, but param 1 is 2, so it is never asked and the stop
  // answers 1.
  const struct {
    LXSLOT param1;
    bool fail;
    int unregistered;
    int32_t answer;
  } cases[] = {{0, false, 1, 1}, {2, false, 0, 1}, {1, true, 1, LXPLAY_FAILED}, {2, true, 0, 1}};
  for (const auto& t : cases) {
    LookupDouble link;
    CastHost host;
    LXCAST* c = host.make_local_client();
    link.record.fail_unregister = t.fail;
    play(c, LXMSG_START);
    ASSERT_EQ(link.record.registered, 1);
    EXPECT_EQ(play(c, LXMSG_STOP, t.param1), t.answer) << t.param1;
    EXPECT_EQ(link.record.unregistered, t.unregistered) << t.param1;
    // The client object has to go in each case, including the one where its unregistration failed.
    EXPECT_EQ(link.record.alive, 0);
    play(c, LXMSG_START);  // connects again
    // The count runs over the whole row, so one registration before the stop and one after make 2,
    // while just one client object is alive.
    EXPECT_EQ(link.record.registered, 2);
    EXPECT_EQ(link.record.alive, 1);
  }
}

TEST(LxClientCast, AFailedConnectionIsTriedAgainAndFreeingReleasesWithoutUnregistering) {
  LookupDouble link;
  CastHost host;
  LXCAST* c = host.make_local_client();
  // The first attempt creates a client and fails to register it. The retry creates a second, so
  // created ends at 2 while alive is 1: the failed object must have been released rather than kept
  // for the retry.
  link.record.fail_register = true;
  play(c, LXMSG_START);
  EXPECT_EQ(link.record.registered, 0);
  link.record.fail_register = false;
  c->lpVtbl->CallMethod(c, 501);
  EXPECT_EQ(link.record.created, 2);
  EXPECT_EQ(link.record.registered, 1);
  EXPECT_EQ(link.record.alive, 1);
  host.free(c);
  EXPECT_EQ(link.record.alive, 0);
  // Freeing the cast is unlike a stop: the client object is released but not asked to unregister
  // first.
  EXPECT_EQ(link.record.unregistered, 0);
}

// No double is installed here, so there is no client to be had. Start, stop and Connect give the
// same answers as with a connection, and 0 is kept for a method id the cast doesn't know.
TEST(LxClientCast, NoLinkLeavesTheCastUnconnected) {
  CastHost host;
  LXCAST* c = host.make_local_client();
  EXPECT_EQ(play(c, LXMSG_START), 0);
  EXPECT_EQ(play(c, LXMSG_STOP), 1);
  EXPECT_EQ(c->lpVtbl->CallMethod(c, 501), 1);
  EXPECT_EQ(c->lpVtbl->CallMethod(c, 77), 0);
}

TEST(LxClientCast, PropertiesTakeTheirTypesOnly) {
  CastHost host;
  LXCAST* c = host.make_local_client();
  VARIANT t = boolean(true), f = boolean(false), s = wide("Oxford"), n;
  platform::variant_init(&n);
  n.vt = VT_I4;
  n.lVal = 1;
  // Answer 1 means the value was taken, 2 that its type is wrong for the property, and 3 that the
  // cast has no such id. The rows run on one cast, so a refused value must also leave the one set
  // before it: id 200 gets False, then refuses a string and an integer, and reads back as False.
  const struct {
    int32_t id;
    VARIANT* value;
    int32_t answer;
  } cases[] = {
      {200, &f, 1}, {200, &s, 2}, {200, &n, 2}, {204, &f, 1}, {204, &s, 2}, {201, &s, 1}, {201, &t, 2},
      {203, &s, 1}, {203, &n, 2}, {100, &s, 1}, {100, &n, 2}, {104, &n, 3}, {202, &s, 3},
  };
  for (const auto& k : cases) EXPECT_EQ(c->lpVtbl->SetProp(c, k.id, k.value), k.answer) << k.id;
  const struct {
    int32_t id;
    std::string text;
  } reads[] = {{100, "Oxford"}, {200, "False"}, {201, "Oxford"}, {203, "Oxford"}, {204, "False"}};
  for (const auto& r : reads) {
    VARIANT v;
    platform::variant_init(&v);
    ASSERT_EQ(c->lpVtbl->GetProp(c, r.id, &v), 1) << r.id;
    VARIANT as_text;
    platform::variant_init(&as_text);
    // Converting to a string lets one comparison serve both texts and booleans. A boolean
    // converted without flags can come out as "0" instead of "False", so both spellings are
    // accepted.
    platform::variant_change_type(&as_text, &v, 0, VT_BSTR);
    const std::string got = platform::bstr_to_ansi(as_text.bstrVal);
    EXPECT_TRUE(got == r.text || (r.text == "False" && (got == "0" || got == "False"))) << r.id << " " << got;
    platform::variant_clear(&as_text);
    platform::variant_clear(&v);
  }
  VARIANT v;
  platform::variant_init(&v);
  EXPECT_EQ(c->lpVtbl->GetProp(c, 104, &v), 3);
  platform::variant_clear(&s);
}

TEST(LxClientCast, NameAlwaysAsksTheHost) {
  CastHost host;
  LXCAST* c = host.make_local_client("Same");
  VARIANT same = wide("Same");
  host.forget();
  EXPECT_EQ(c->lpVtbl->SetProp(c, 100, &same), 1);
  // Setting the name the cast already has must not be cut short: the host still gets 10044 and
  // then 10042. If the host refuses the name, the answer is 3.
  EXPECT_EQ(host.codes(), (std::vector<int32_t>{10044, 10042}));
  CastHost::answers.refuse_name = true;
  EXPECT_EQ(c->lpVtbl->SetProp(c, 100, &same), 3);
  platform::variant_clear(&same);
}

TEST(LxClientCast, EventCodeIsOnlyOnInfoAndResetsToTheDefault) {
  CastHost host;
  LXCAST* c = host.make_local_client();
  // Starts as a non-null pointer that is no code object, so the null check below proves that an
  // unknown event id clears the output. It must not be used as code before then.
  TCodeObject* code = reinterpret_cast<TCodeObject*>(&host);
  EXPECT_EQ(c->lpVtbl->GetEventCode(c, 5, &code), 0);
  EXPECT_EQ(code, nullptr);
  EXPECT_EQ(c->lpVtbl->SetEventCode(c, 5, nullptr), 0);
  TCodeObject* mine = nullptr;
  CreateParseModule(c->Owner, "Procedure(_Info : String);\r\nBegin\r\nEnd.", &mine, CastHost::kMovie, CastHost::kScore);
  ASSERT_EQ(c->lpVtbl->SetEventCode(c, -1, mine), 1);
  EXPECT_EQ(c->lpVtbl->GetEventCode(c, -1, &code), 1);
  // The same pointer comes back, so the cast keeps the object it was given and doesn't compile a
  // second one.
  EXPECT_EQ(code, mine);
  // Setting null doesn't leave the cast without code; it brings the default source back.
  ASSERT_EQ(c->lpVtbl->SetEventCode(c, -1, nullptr), 1);
  EXPECT_EQ(source_of(c), kDefaultOnInfo);
}

TEST(LxClientCast, CloneCopiesPropertiesAndCodeButNotTheConnection) {
  LookupDouble link;
  CastHost host;
  LXCAST* a = host.make_local_client("Original");
  VARIANT book = wide("Webster"), info = wide("client"), off = boolean(false);
  a->lpVtbl->SetProp(a, 203, &book);
  a->lpVtbl->SetProp(a, 201, &info);
  a->lpVtbl->SetProp(a, 200, &off);
  TCodeObject* mine = nullptr;
  const char kMine[] = "Procedure(_Info : String);\r\nBegin\r\n  debugprint(_Info)\r\nEnd.";
  CreateParseModule(a->Owner, kMine, &mine, CastHost::kMovie, CastHost::kScore);
  a->lpVtbl->SetEventCode(a, -1, mine);
  // The clone's bounds are worked out from these fields: left 12 and width 30 give a right edge of
  // 42.
  a->Left = 12;
  a->Width = 30;
  // The original is connected before it is cloned, so a clone that opened a connection of its own
  // would raise created to 2. Enabled is off by now, which doesn't keep the start from connecting.
  play(a, LXMSG_START);
  LXCAST** cell = nullptr;
  ASSERT_EQ(a->lpVtbl->CloneCast(a, &cell), 1);
  ASSERT_NE(cell, nullptr);
  LXCAST* b = *cell;
  EXPECT_STREQ(b->Name, "Original");
  EXPECT_EQ(b->Bounds.Left, 12);
  EXPECT_EQ(b->Bounds.Right, 42);
  EXPECT_NE(b->Owner, a->Owner);
  EXPECT_EQ(source_of(b), kMine);
  const struct {
    int32_t id;
    std::string text;
  } reads[] = {{203, "Webster"}, {201, "client"}};
  for (const auto& r : reads) {
    VARIANT v;
    platform::variant_init(&v);
    ASSERT_EQ(b->lpVtbl->GetProp(b, r.id, &v), 1);
    EXPECT_EQ(platform::bstr_to_ansi(v.bstrVal), r.text);
    platform::variant_clear(&v);
  }
  VARIANT e;
  platform::variant_init(&e);
  ASSERT_EQ(b->lpVtbl->GetProp(b, 200, &e), 1);
  EXPECT_EQ(e.boolVal, VARIANT_FALSE);
  EXPECT_EQ(link.record.created, 1);
  // The clone is freed by the test through its own table, with the cell that CloneCast handed out.
  b->lpVtbl->FreeCast(b, cell);
  for (VARIANT* v : {&book, &info}) platform::variant_clear(v);
}

// The exact text expected from a save. The name isn't part of it, and the length counts the source
// alone, without the line end that follows it.
const char kSaved[] =
    "PROPS\r\n{\r\nEnabled : False\r\nClientInfo : client\r\nBook : Webster\r\nAutoConnect : True\r\n}\r\n"
    "CODE\r\n{\r\n OnInfo\r\n {Length : 43\r\nProcedure(_Info : String);\r\nBegin\r\n  \r\nEnd.\r\n }\r\n}\r\n";

// Saves, loads into a second cast and saves again; equal bytes show that nothing is lost or
// changed on the way. In mode 0 the save writes no bytes, and loading from that empty stream
// succeeds.
TEST(LxClientCast, TextRoundTripAndBinaryModeCarriesNothing) {
  CastHost host;
  LXCAST* a = host.make_local_client();
  VARIANT book = wide("Webster"), info = wide("client"), off = boolean(false);
  a->lpVtbl->SetProp(a, 203, &book);
  a->lpVtbl->SetProp(a, 201, &info);
  a->lpVtbl->SetProp(a, 200, &off);
  MemoryIStream s;
  ASSERT_EQ(a->lpVtbl->SaveProps(a, 1, &s), 1);
  EXPECT_EQ(s.bytes, kSaved);
  MemoryIStream binary;
  EXPECT_EQ(a->lpVtbl->SaveProps(a, 0, &binary), 1);
  EXPECT_EQ(binary.bytes, "");
  VARIANT error;
  platform::variant_init(&error);
  EXPECT_EQ(a->lpVtbl->LoadProps(a, 0, &binary, &error), 1);
  LXCAST* b = host.make_local_client();
  // Saving and loading share one position in the stream, so it goes back to the start before the
  // load.
  s.pos = 0;
  ASSERT_EQ(b->lpVtbl->LoadProps(b, 1, &s, &error), 1) << error_text(error);
  MemoryIStream again;
  b->lpVtbl->SaveProps(b, 1, &again);
  EXPECT_EQ(again.bytes, kSaved);
  for (VARIANT* v : {&book, &info}) platform::variant_clear(v);
}

// Enabled must come first in PROPS, and the later entries may be missing. A failed load can leave
// changes behind: when just the outer brace of CODE is missing, the answer is 0 but the new source
// is already in place. A length that runs past the end, 9 with 7 bytes left, sets the error text
// and still answers 1, keeping the default code.
TEST(LxClientCast, LoadingTextAnswersItsCases) {
  const struct {
    const char* text;
    uint8_t answer;
    const char* error;
    bool auto_connect;
    bool default_code;
  } cases[] = {
      {"PROPS\r\n{\r\nEnabled : True\r\n}\r\n", 1, "", true, true},
      {"PROPS\r\n{\r\nEnabled : True\r\nAutoConnect : False\r\n}\r\n", 1, "", false, true},
      {"PROPS\r\n{\r\nBook : x\r\n}\r\n", 0, "\"Enabled\" expected!", true, true},
      {"PROPS\r\nEnabled : True\r\n", 0, "\"{\" expected!", true, true},
      {"PROPS\r\n{\r\nEnabled : True\r\nBook : x\r\n", 0, "\"}\" expected!", true, true},
      {"CODE\r\nOnInfo\r\n", 0, "\"{\" expected!", true, true},
      {"CODE\r\n{\r\nOnInfo\r\n{Length : 9\r\nab\r\n}\r\n", 1, "\"}\" expected!", true, true},
      {"CODE\r\n{\r\nOnInfo\r\n{Length : 3\r\nEnd\r\n}\r\n", 0, "\"}\" expected!", true, false},
      {"CODE\r\n{\r\nOnInfo\r\n{Length : 3\r\nEnd\r\n}\r\n}\r\n", 1, "", true, false},
      {"", 1, "", true, true},
  };
  for (const auto& t : cases) {
    // A fresh cast for each row, so values loaded by one row can't stand in for the defaults the
    // next one checks.
    CastHost host;
    LXCAST* c = host.make_local_client();
    MemoryIStream s(t.text);
    VARIANT error;
    platform::variant_init(&error);
    EXPECT_EQ(c->lpVtbl->LoadProps(c, 1, &s, &error), t.answer) << t.text;
    EXPECT_EQ(error_text(error), t.error) << t.text;
    VARIANT v;
    platform::variant_init(&v);
    c->lpVtbl->GetProp(c, 204, &v);
    EXPECT_EQ(v.boolVal != 0, t.auto_connect) << t.text;
    EXPECT_EQ(source_of(c) == kDefaultOnInfo, t.default_code) << t.text;
  }
}

}  // namespace

namespace {

// OnInfo runs through the interpreter; debugprint reaches the debugger
// window double.
class LxClientScripts : public ::testing::Test {
 protected:
  // Gives the cast a handler that prints "got " and the text, so a test can tell from the debugger
  // window whether OnInfo ran and with what.
  LxClientScripts() : scripts(CastHost::kMovie), debugger("TfrmMess", "Debugger") {
    cast = host.make_local_client();
    TCodeObject* code = nullptr;
    CreateParseModule(cast->Owner,
                      "procedure(_Info : string);\r\nbegin\r\n  debugprint(\"got \" + _Info)\r\nend.", &code,
                      CastHost::kMovie, CastHost::kScore);
    cast->lpVtbl->SetEventCode(cast, -1, code);
  }

  std::vector<std::string> printed() const {
    std::vector<std::string> out;
    for (const auto& m : debugger.received()) out.push_back(m.bytes.c_str());
    return out;
  }

  // Members are destroyed in reverse order, so the link, whose record the clients refer to, goes
  // last.
  LookupDouble link;
  CastHost host;
  cast_test::ScriptHost scripts;
  zentest::CopyDataWindow debugger;
  LXCAST* cast = nullptr;
};

TEST_F(LxClientScripts, AScriptRaisesItsOwnOnInfo) {
  VARIANT text = wide("by hand");
  // The event takes its argument from the interpreter's stack, so the text is pushed before the
  // call. The test's own variant is cleared in between, so the handler has to work from the pushed
  // value.
  _PushVal(CastHost::kMovie, text);
  platform::variant_clear(&text);
  EXPECT_EQ(cast->lpVtbl->CallMethod(cast, -1), 1);
  EXPECT_EQ(printed(), std::vector<std::string>{"got by hand"});
}

TEST_F(LxClientScripts, TheClientObjectsCallbackRunsOnInfoWithTheText) {
  cast->lpVtbl->CallMethod(cast, 501);
  ASSERT_EQ(link.record.registered, 1);
  // The client gets the callback as a 32-bit number; this turns it back into a function that can
  // be called as the hub's side would.
  lxclient::ClientCallback callback = lxclient::callback_from_handle(link.record.callback);
  ASSERT_NE(callback, nullptr);
  VARIANT text = wide("lexicon");
  callback(link.record.owner, text);
  callback(link.record.owner + 12345, text);  // no such cast: nothing
  platform::variant_clear(&text);
  EXPECT_EQ(printed(), std::vector<std::string>{"got lexicon"});
}

TEST_F(LxClientScripts, TheDefaultHandlerDoesNothingAndBroadCastSendsThePoppedText) {
  // Back to the default source, whose body is empty, so running it prints nothing.
  cast->lpVtbl->SetEventCode(cast, -1, nullptr);
  VARIANT text = wide("to every book");
  _PushVal(CastHost::kMovie, text);
  EXPECT_EQ(cast->lpVtbl->CallMethod(cast, -1), 1);
  // Each call pops its own argument. The first push was used up by OnInfo, so BroadCast needs
  // another, and the one recorded broadcast shows that the handler run sent nothing.
  _PushVal(CastHost::kMovie, text);
  platform::variant_clear(&text);
  EXPECT_EQ(cast->lpVtbl->CallMethod(cast, 500), 1);
  EXPECT_EQ(link.record.broadcasts, std::vector<std::string>{"to every book"});
  EXPECT_EQ(printed(), std::vector<std::string>{});
}

}  // namespace
