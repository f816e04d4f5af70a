// TCast_LxClient: creation and freeing, start and stop, the connection to
// the hub, OnInfo delivery, methods and cloning. Properties are in
// lxclient_props.cpp, saving and loading in lxclient_save.cpp.
#include "cast/lxclient_cast.h"

#include <new>

#include "cast/lxclient_tables.h"
#include "library.h"
#include "platform/ansi_text.h"
#include "zenprs.h"

namespace lxclient {

const char TCast_LxClient::kDefaultOnInfo[] = "Procedure(_Info : String);\r\nBegin\r\n  \r\nEnd.";

namespace {

char kTypeName[] = "LxClient";
char kTypeInfo[] = "p:LxClient.ZNX";

#if INTPTR_MAX > INT32_MAX
constexpr std::int32_t kInfoCallbackHandle = 1;
#endif

}  // namespace

// A 64-bit address does not fit in the 32-bit handle, so there InfoCallback becomes 1 and any
// other callback 0. callback_from_handle must stay the exact inverse: 1 gives InfoCallback again,
// and 0 gives null, which ClientObject::Info reports as having no owner.
std::int32_t callback_handle(ClientCallback callback) {
#if INTPTR_MAX > INT32_MAX
  return callback == &TCast_LxClient::InfoCallback ? kInfoCallbackHandle : 0;
#else
  return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(callback));
#endif
}

ClientCallback callback_from_handle(std::int32_t handle) {
#if INTPTR_MAX > INT32_MAX
  return handle == kInfoCallbackHandle ? &TCast_LxClient::InfoCallback : nullptr;
#else
  return reinterpret_cast<ClientCallback>(static_cast<std::intptr_t>(handle));
#endif
}

TCast_LxClient::TCast_LxClient(Library& library, const CastArgs& args) : TCast_02(library, args) {
  CastType = 8;
  // The cast starts off the visible area as well as invisible: from -50 with a width and height of
  // 10 it ends at -40, left of and above the origin.
  Left = -50;
  Top = -50;
  Width = 10;
  Height = 10;
  // The bounds follow from the four values above, so this comes after they are set; CloneCast does
  // the same.
  update_bounds();
  Visible = 0;
  Transparent = 4;
  CanHaveFocus = 0;
  SmallIcon = library.small_icon;
  BigIcon = library.big_icon;
  TypeName = kTypeName;
  TypeInfo = kTypeInfo;
  PropertyTable = &kClientPropertyTable;
  EventTable = &kClientEventTable;
  MethodTable = &kClientMethodTable;
  reset_code();
}

void TCast_LxClient::reset_code() {
  // At creation the owner handle is not known yet: make_client_cast hands
  // the code to the cast's handle once the cast sits in its cell.
  CreateParseModule(Owner, kDefaultOnInfo, &OnInfoCode, Movie, Score);
}

void ZENCALL TCast_LxClient::FreeCast(LXCAST** cell) {
  // Released without unregistering: the hub may still hold the object.
  Client.reset();
  DestroyCode(&OnInfoCode);
  TCast_02::FreeCast(cell);
}

// A start message connects if AutoConnect is set. A stop message drops the client object and
// clears connected, so that a later start can connect afresh. Null and other messages return 0.
std::int32_t ZENCALL TCast_LxClient::PlayMessage(const LXMESSAGE* message) {
  if (!message) return 0;
  if (message->Message == LXMSG_START) {
    if (AutoConnect) Connect();
    return 0;
  }
  if (message->Message != LXMSG_STOP) return 0;
  bool failed = false;
  // Unregistering needs a live connection and a Param1 other than 2. A failure changes only the
  // returned value: the object is released either way.
  if (connected && message->Param1 != 2 && Client) failed = !Client->unregister();
  Client.reset();
  connected = 0;
  return failed ? LXPLAY_FAILED : 1;
}

std::uint8_t ZENCALL TCast_LxClient::HasEventCode() { return OnInfoCode ? 1 : 0; }

// The cast takes over the code passed in: it is destroyed on the next replacement or in FreeCast.
// Null puts the default handler back instead of leaving the event empty.
std::int32_t ZENCALL TCast_LxClient::SetEventCode(std::int32_t id, TCodeObject* code) {
  if (id != kClientEventOnInfo) return 0;
  DestroyCode(&OnInfoCode);
  if (code)
    OnInfoCode = code;
  else
    reset_code();
  return 1;
}

// The caller gets the pointer the cast still owns and must not destroy it; an unknown id yields
// null.
std::int32_t ZENCALL TCast_LxClient::GetEventCode(std::int32_t id, TCodeObject** code) {
  if (id != kClientEventOnInfo) {
    if (code) *code = nullptr;
    return 0;
  }
  if (code) *code = OnInfoCode;
  return 1;
}

// The event id is accepted here too, so a script can run its own OnInfo handler by calling it like
// a method. Unknown ids return 0 and leave the parser's stack untouched.
std::int32_t ZENCALL TCast_LxClient::CallMethod(std::int32_t id) {
  switch (id) {
    case kClientEventOnInfo:
    case kClientMethodBroadCast: {
      VARIANT value;
      platform::variant_init(&value);
      // The parameter is popped before the link is checked, so it leaves the stack even when there
      // is no broadcast function.
      _PopVal(Movie, &value);
      const WideText text = variant_text(value);
      platform::variant_clear(&value);
      if (id == kClientEventOnInfo) {
        DeliverInfo(text);
      } else if (library().lookup.broadcast) {
        try {
          library().lookup.broadcast(text);
        } catch (...) {
        }
      }
      return 1;
    }
    case kClientMethodConnect:
      Connect();
      return 1;
    default:
      return 0;
  }
}

// Does nothing when already connected. If any step fails, connected stays 0 and a later call
// starts over with a new object. Exceptions end here and do not reach the host.
void TCast_LxClient::Connect() {
  if (connected) return;
  try {
    auto& link = library().lookup;
    if (!link.create) return;
    std::unique_ptr<LookupClient> client = link.create();
    if (!client) return;
    // A new object replaces an earlier reference even when the steps fail.
    Client = std::move(client);
    // Registration comes last, so that the object already has its callback and client info when
    // the hub learns of it.
    if (!Client->set_owner(Owner, callback_handle(&TCast_LxClient::InfoCallback))) return;
    if (!Client->set_client_info(ClientInfo)) return;
    if (!Client->register_self()) return;
    connected = 1;
  } catch (...) {
  }
}

void TCast_LxClient::DeliverInfo(const WideText& text) {
  if (!OnInfoCode) return;
  VARIANT value;
  // Without the parameter on the stack the handler must not run, so a failed conversion ends the
  // delivery.
  if (!wide_variant(text, value)) return;
  _PushVal(Movie, value);
  platform::variant_clear(&value);
  TInterpretRequest request{OnInfoCode, 0, Movie, Score, 1};
  Interpret(&request);
}

void ZENCALL TCast_LxClient::InfoCallback(std::int32_t owner, VARIANT text) {
  // An entry from outside (a client object calls it): like the exports,
  // it finds the library itself.
  TCast_02* cast = lxclient::library().casts.find_by_owner(owner);
  // One test covers two cases: the cast gives null both for an unknown owner handle and for a cast
  // of another type.
  auto* client = dynamic_cast<TCast_LxClient*>(cast);
  if (!client) return;
  client->DeliverInfo(variant_text(text));
}

// Name, movie, score, numbers and callback travel in the creation arguments; the rest is copied
// field by field, so a new field needs a line here. Client and connected are left out: the copy
// starts unconnected and gets its own object.
std::int32_t ZENCALL TCast_LxClient::CloneCast(LXCAST*** cell) {
  if (!cell) return 0;
  *cell = nullptr;
  CastArgs args;
  args.name = Name;
  args.movie = Movie;
  args.score = Score;
  args.number_a = NumberA;
  args.number_b = NumberB;
  args.callback = TCast_02::InfoCallback;  // the host's callback field, not the static function
  LXCAST** made = make_client_cast(library(), args);
  if (!made) return 0;
  auto* copy = static_cast<TCast_LxClient*>(TCast_02::from_record(*made));
  copy->CastType = CastType;
  copy->Left = Left;
  copy->Top = Top;
  copy->Width = Width;
  copy->Height = Height;
  copy->Visible = Visible;
  copy->Transparent = Transparent;
  copy->Moveable = Moveable;
  copy->CanHaveFocus = CanHaveFocus;
  copy->Locked = Locked;
  copy->Pressed = Pressed;
  copy->PressX = PressX;
  copy->PressY = PressY;
  copy->FillColor = FillColor;
  copy->Moving = Moving;
  copy->update_bounds();
  copy->Enabled = Enabled;
  copy->ClientInfo = ClientInfo;
  copy->Book = Book;
  copy->AutoConnect = AutoConnect;
  if (OnInfoCode) {
    TCodeObject* code = nullptr;
    // The code is copied for the new cast's owner handle. The copy's default handler is destroyed
    // only once the duplicate exists, so a failed copy leaves a working handler.
    if (CopyCode(OnInfoCode, copy->Owner, &code) && code) {
      DestroyCode(&copy->OnInfoCode);
      copy->OnInfoCode = code;
    }
  }
  *cell = made;
  return 1;
}

LXCAST** make_client_cast(Library& library, const CastArgs& args) {
  TCast_LxClient* cast = new (std::nothrow) TCast_LxClient(library, args);
  if (!cast) return nullptr;
  LXCAST** cell = place_in_cell(library, cast);
  if (!cell) return nullptr;
  // The default handler was made before the cast had its owner handle.
  std::int32_t previous = 0;
  ChangeCodeOwner(cast->OnInfoCode, cast->Owner, &previous);
  return cell;
}

}  // namespace lxclient
