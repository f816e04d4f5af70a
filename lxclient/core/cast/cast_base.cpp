// TCast_02: creation and freeing, texts, messages, events and the small
// operations. Mouse editing is in cast_edit.cpp, properties and methods in
// cast_props.cpp, saving and loading in cast_save.cpp.
#include "cast/cast_base.h"

#include <cstring>
#include <new>
#include <string>

#include "cast/cast_tables.h"
#include "library.h"
#include "zenprs.h"

namespace lxclient {

// The copy is made before the old text is freed, so text may point into the field's own old value.
void replace_text(char*& field, const char* text) {
  char* copy = nullptr;
  if (text) {
    const std::size_t n = std::strlen(text) + 1;
    copy = new char[n];
    std::memcpy(copy, text, n);
  }
  delete[] field;
  field = copy;
}

// When the cell cannot be allocated, the cast is freed through its operation table, so an override
// of FreeCast in a derived cast runs. It is not registered yet, and the registry's remove then
// simply finds nothing.
LXCAST** place_in_cell(Library& library, TCast_02* cast) {
  LXCAST** cell = new (std::nothrow) LXCAST*(cast->record());
  if (!cell) {
    LXCAST* record = cast->record();
    record->lpVtbl->FreeCast(record, nullptr);
    return nullptr;
  }
  // Owner is still 0 from the constructor until this line sets it.
  cast->Owner = library.casts.add(cast, cell);
  return cell;
}

void ZENCALL TObjectClass::Construct() { HostData = 0; }

// The zeroed range runs from HostData through LibraryState: the table pointer in front of it is
// kept, and fields a derived cast appends are not cleared here. Zeroing must come before the first
// replace_text, which deletes the pointer it finds.
TCast_02::TCast_02(Library& library, const CastArgs& args) {
  // The record's fields start zeroed (null texts, false flags, empty
  // update area); the start values that differ follow.
  std::memset(static_cast<void*>(&HostData), 0,
              reinterpret_cast<char*>(&LibraryState + 1) - reinterpret_cast<char*>(&HostData));
  Construct();
  LibraryState = &library;
  replace_text(Name, args.name ? args.name : "");
  FillColor = 0xC0C0C0;
  CastType = 1;
  Width = 50;
  Height = 50;
  // Left and Top are 0 here, so Bounds becomes {0, 0, 50, 50}.
  update_bounds();
  Visible = 1;
  Moveable = 1;
  PropertyTable = &kBasePropertyTable;
  EventTable = &kBaseEventTable;
  MethodTable = &kBaseMethodTable;
  NumberA = args.number_a;
  NumberB = args.number_b;
  Score = args.score;
  Movie = args.movie;
  InfoCallback = args.callback;
}

TCast_02::~TCast_02() {
  delete[] Name;
  delete[] ExtraText;
  delete[] EventHandlers;
}

// The cast leaves the registry before it is deleted, so find_by_owner cannot return a dead object.
// A null cell is allowed, as place_in_cell passes one.
void ZENCALL TCast_02::FreeCast(LXCAST** cell) {
  library().casts.remove(this);
  // Only a cell that holds this cast is this cast's to free.
  if (cell && *cell == record()) delete cell;
  // The destructor is virtual, so a derived cast is destroyed whole; no member may be used after
  // this.
  delete this;
}

// A null Name becomes an empty text, while a null ExtraText stays null.
void ZENCALL TCast_02::SetCastInfo(const LXCASTINFO* info) {
  if (!info) return;
  replace_text(Name, info->Name ? info->Name : "");
  replace_text(ExtraText, info->ExtraText);
  HostValue2 = info->Value;
  NumberA = info->NumberA;
  NumberB = info->NumberB;
}

std::int32_t ZENCALL TCast_02::PlayMessage(const LXMESSAGE* message) {
  if (!message) return 0;
  if (message->Message == LXMSG_START) {
    Playing = 1;
  } else if (message->Message == LXMSG_STOP) {
    // The resolved member is dropped before the message is passed on, so HandleEvent looks the
    // EventHandlers text up again, already for the stop message itself.
    EventScore = 0;
    EventMember = nullptr;
    Playing = 0;
  }
  return HandleEvent(message);
}

// Resolves the handler text to a member when none is held, asks that member for the code of this
// message and runs it. Returns 1 when code was run, except for the focus keys below.
std::int32_t ZENCALL TCast_02::HandleEvent(const LXMESSAGE* message) {
  if (!message) return 0;
  // The found member is kept for later messages; a failed lookup leaves it null and is tried again
  // at the next message.
  if (!EventMember && EventHandlers && *EventHandlers) {
    std::string member = EventHandlers;
    // "Main!Door" asks the host for the score "Main" and then for the member "Door" in it; without
    // a bang the cast's own score is used. If the host gives no score, EventScore keeps its value.
    const std::size_t bang = member.find('!');
    if (bang != std::string::npos) {
      const std::string score_name = member.substr(0, bang);
      member.erase(0, bang + 1);
      Slots s;
      s.s[0] = reinterpret_cast<LXSLOT>(score_name.c_str());
      s = info(LXINFO_SCORE, s);
      if (s.s[1]) EventScore = static_cast<std::int32_t>(s.s[1]);
    } else {
      EventScore = Score;
    }
    Slots s;
    s.s[0] = reinterpret_cast<LXSLOT>(member.c_str());
    s = info(LXINFO_MEMBER, s, EventScore);
    EventMember = reinterpret_cast<LXEVENTMEMBER*>(s.s[1]);
  }
  if (!EventMember || !EventMember->CodeForMessage) return 0;
  const LXSLOT id = message->Message;
  // Messages in this range run code only when they fall inside Bounds; others are not tested by
  // position.
  if (id >= 0x0200 && id <= 0x020A && !inside(*message)) return 0;
  TCodeObject* code = EventMember->CodeForMessage(EventMember, message);
  std::int32_t previous = 0;
  // The code runs with this cast as its owner. The owner it had is kept in previous and put back
  // after Interpret, whose result is not looked at.
  if (!code || !ChangeCodeOwner(code, Owner, &previous)) return 0;
  TInterpretRequest request{code, 0, Movie, Score, 1};
  Interpret(&request);
  std::int32_t ours = 0;
  ChangeCodeOwner(code, previous, &ours);
  // Tab and the arrow keys stay unhandled so that the host moves the focus.
  if (id == LXMSG_KEYDOWN && (message->Param1 == 9 || (message->Param1 >= 37 && message->Param1 <= 40)))
    return 0;
  return 1;
}

std::uint8_t ZENCALL TCast_02::HasEventCode() { return 0; }
void ZENCALL TCast_02::Reserved7() {}
void ZENCALL TCast_02::Reserved8() {}
std::int32_t ZENCALL TCast_02::Reserved9() { return 1; }
std::int32_t ZENCALL TCast_02::Reserved10() { return 1; }

// Repaint is cleared even when rect is null, so asking for the area counts as having taken it.
// With an origin of (10, 20), an area {0, 0, 50, 50} is returned as {10, 20, 60, 70}.
void ZENCALL TCast_02::GetUpdateRect(LXRECT* rect) {
  const Slots origin = info(LXINFO_ORIGIN, Slots{});
  if (rect) {
    const auto x = static_cast<std::int32_t>(origin.s[0]);
    const auto y = static_cast<std::int32_t>(origin.s[1]);
    *rect = {UpdateArea.Left + x, UpdateArea.Top + y, UpdateArea.Right + x, UpdateArea.Bottom + y};
  }
  Repaint = 0;
}

// Unlike GetUpdateRect this leaves Repaint alone.
void ZENCALL TCast_02::GetBoundsRect(LXRECT* rect) {
  const Slots origin = info(LXINFO_ORIGIN, Slots{});
  if (!rect) return;
  const auto x = static_cast<std::int32_t>(origin.s[0]);
  const auto y = static_cast<std::int32_t>(origin.s[1]);
  *rect = {Bounds.Left + x, Bounds.Top + y, Bounds.Right + x, Bounds.Bottom + y};
}

std::int32_t ZENCALL TCast_02::Reserved15() { return 0; }

std::int32_t ZENCALL TCast_02::Reserved16(std::int32_t, std::int32_t, VARIANT* value, std::int32_t) {
  if (value) platform::variant_clear(value);
  return 1;
}

std::int32_t ZENCALL TCast_02::SetEventCode(std::int32_t, TCodeObject*) { return 0; }

std::int32_t ZENCALL TCast_02::GetEventCode(std::int32_t, TCodeObject** code) {
  if (code) *code = nullptr;
  return 0;
}

std::int32_t ZENCALL TCast_02::Reserved19() { return 0; }

std::int32_t ZENCALL TCast_02::CloneCast(LXCAST*** cell) {
  if (cell) *cell = nullptr;
  return 0;
}

void ZENCALL TCast_02::SetHostFlag(std::uint8_t flag) { HostFlag = flag; }
std::uint8_t ZENCALL TCast_02::GetHostFlag() { return HostFlag; }
void ZENCALL TCast_02::SetName(const char* name) { replace_text(Name, name ? name : ""); }
const char* ZENCALL TCast_02::GetName() { return Name; }
const char* ZENCALL TCast_02::GetTypeName() { return TypeName; }
const char* ZENCALL TCast_02::GetTypeInfo() { return TypeInfo; }
const char* ZENCALL TCast_02::GetExtraText() { return ExtraText; }
std::int32_t ZENCALL TCast_02::GetReserved1() { return 0; }
std::int32_t ZENCALL TCast_02::GetReserved2() { return 0; }
std::int32_t ZENCALL TCast_02::GetHostValue1() { return HostValue1; }
void ZENCALL TCast_02::SetHostValue1(std::int32_t value) { HostValue1 = value; }
std::int32_t ZENCALL TCast_02::GetHostValue2() { return HostValue2; }
void ZENCALL TCast_02::SetHostValue2(std::int32_t value) { HostValue2 = value; }
// EventMember is left as it is, so a member already resolved stays in use until a stop message
// drops it.
void ZENCALL TCast_02::SetEventHandlers(const char* text) { replace_text(EventHandlers, text); }
const char* ZENCALL TCast_02::GetEventHandlers() { return EventHandlers; }

// The slots are a copy, filled in place by the host. Without a callback they come back as they
// were sent, so a query made with zeros reads zeros.
TCast_02::Slots TCast_02::info(std::int32_t code, Slots slots, std::int32_t score) {
  if (InfoCallback) InfoCallback(Movie, score, code, slots.s);
  return slots;
}

TCast_02::Slots TCast_02::owner_slots() const {
  Slots s;
  s.s[0] = Owner;
  return s;
}

// Bounds is a stored copy, so each change of Left, Top, Width or Height must be followed by this
// call, or hit tests use the old place. Left 10, Top 20, Width 50, Height 30 give {10, 20, 60,
// 50}.
void TCast_02::update_bounds() { Bounds = {Left, Top, Left + Width, Top + Height}; }

// The right and bottom edges are outside: with Left 10 and Width 50, X 59 is in and 60 is not.
bool TCast_02::inside(const LXMESSAGE& message) const {
  return message.X >= Bounds.Left && message.X < Bounds.Right && message.Y >= Bounds.Top &&
         message.Y < Bounds.Bottom;
}

}  // namespace lxclient
