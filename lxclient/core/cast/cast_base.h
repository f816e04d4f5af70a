// The cast plug-in base: the root class and TCast_02, whose objects the
// host drives through their operation table. The classes declare exactly
// the fields of the public LXCAST record and their virtual operations in
// the table's slot order, so a cast object is an LXCAST (checked by the
// tests). A derived cast overrides operations and appends fields; it must
// not declare new virtual operations before the library-owned destructor.
#pragma once
#include <cstdint>

// Before lxclient.h: on Windows it brings the SetProp and GetProp macros.
#include "platform/variant.h"
#include "lxclient.h"

struct IStream;

namespace lxclient {

struct Library;

class TObjectClass {
 public:
  // Slot 0: the root constructor.
  virtual void ZENCALL Construct();

  LXOBJECTCLASS_FIELDS

 protected:
  TObjectClass() = default;
  ~TObjectClass() = default;
};

// What a cast is created with.
struct CastArgs {
  const char* name = nullptr;
  std::int32_t movie = 0;
  std::int32_t score = 0;
  std::int16_t number_a = 0;
  std::int16_t number_b = 0;
  LXINFOCALLBACK callback = nullptr;
};

class TCast_02 : public TObjectClass {
 public:
  TCast_02(Library& library, const CastArgs& args);

  virtual void ZENCALL FreeCast(LXCAST** cell);
  virtual void ZENCALL SetCastInfo(const LXCASTINFO* info);
  virtual std::int32_t ZENCALL PlayMessage(const LXMESSAGE* message);
  virtual std::int32_t ZENCALL HandleEvent(const LXMESSAGE* message);
  virtual std::int32_t ZENCALL EditMessage(const LXMESSAGE* message);
  virtual std::uint8_t ZENCALL HasEventCode();
  virtual void ZENCALL Reserved7();
  virtual void ZENCALL Reserved8();
  virtual std::int32_t ZENCALL Reserved9();
  virtual std::int32_t ZENCALL Reserved10();
  virtual void ZENCALL GetUpdateRect(LXRECT* rect);
  virtual void ZENCALL GetBoundsRect(LXRECT* rect);
  virtual std::int32_t ZENCALL SetProp(std::int32_t id, const VARIANT* value);
  virtual std::int32_t ZENCALL GetProp(std::int32_t id, VARIANT* value);
  virtual std::int32_t ZENCALL Reserved15();
  virtual std::int32_t ZENCALL Reserved16(std::int32_t a, std::int32_t b, VARIANT* value, std::int32_t c);
  virtual std::int32_t ZENCALL SetEventCode(std::int32_t id, TCodeObject* code);
  virtual std::int32_t ZENCALL GetEventCode(std::int32_t id, TCodeObject** code);
  virtual std::int32_t ZENCALL Reserved19();
  virtual std::int32_t ZENCALL CallMethod(std::int32_t id);
  virtual std::int32_t ZENCALL CloneCast(LXCAST*** cell);
  virtual std::int32_t ZENCALL SaveProps(std::uint8_t text, IStream* stream);
  virtual std::uint8_t ZENCALL LoadProps(std::uint8_t text, IStream* stream, VARIANT* error);
  virtual void ZENCALL SetHostFlag(std::uint8_t flag);
  virtual std::uint8_t ZENCALL GetHostFlag();
  virtual void ZENCALL SetName(const char* name);
  virtual const char* ZENCALL GetName();
  virtual const char* ZENCALL GetTypeName();
  virtual const char* ZENCALL GetTypeInfo();
  virtual const char* ZENCALL GetExtraText();
  virtual std::int32_t ZENCALL GetReserved1();
  virtual std::int32_t ZENCALL GetReserved2();
  virtual std::int32_t ZENCALL GetHostValue1();
  virtual void ZENCALL SetHostValue1(std::int32_t value);
  virtual std::int32_t ZENCALL GetHostValue2();
  virtual void ZENCALL SetHostValue2(std::int32_t value);
  virtual void ZENCALL SetEventHandlers(const char* text);
  virtual const char* ZENCALL GetEventHandlers();

  LXCAST02_FIELDS

  // An info record's six slots.
  struct Slots {
    LXSLOT s[6] = {};
  };

  LXCAST* record() { return reinterpret_cast<LXCAST*>(this); }
  static TCast_02* from_record(LXCAST* cast) { return reinterpret_cast<TCast_02*>(cast); }

 protected:
  // Past the table's last slot: the library's own.
  virtual ~TCast_02();

  Library& library() const { return *static_cast<Library*>(LibraryState); }

  // Calls the host's info callback with `score` (the cast's score handle
  // unless given); the slots come back with the host's answers.
  Slots info(std::int32_t code, Slots slots) { return info(code, slots, Score); }
  Slots info(std::int32_t code, Slots slots, std::int32_t score);
  // A record with only s0 = the owner handle.
  Slots owner_slots() const;

  // Bounds from Left, Top, Width, Height.
  void update_bounds();
  bool inside(const LXMESSAGE& message) const;
};

// Replaces a text field owned by a cast with a copy of text (null: none).
void replace_text(char*& field, const char* text);

// Puts a new cast into a new cell and registers it with the library: the
// cell, or null (the cast freed) when memory ran out.
LXCAST** place_in_cell(Library& library, TCast_02* cast);

}  // namespace lxclient
