// TCast_LxClient: the invisible cast a dictionary book holds to receive
// lookup text. It owns a client automation object while connected and runs
// the book's OnInfo handler for every text the hub delivers.
#pragma once
#include <memory>
#include <string>

#include "cast/cast_base.h"
#include "client/lookup_link.h"

namespace lxclient {

class TCast_LxClient : public TCast_02 {
 public:
  TCast_LxClient(Library& library, const CastArgs& args);

  void ZENCALL FreeCast(LXCAST** cell) override;
  std::int32_t ZENCALL PlayMessage(const LXMESSAGE* message) override;
  std::uint8_t ZENCALL HasEventCode() override;
  std::int32_t ZENCALL SetProp(std::int32_t id, const VARIANT* value) override;
  std::int32_t ZENCALL GetProp(std::int32_t id, VARIANT* value) override;
  std::int32_t ZENCALL SetEventCode(std::int32_t id, TCodeObject* code) override;
  std::int32_t ZENCALL GetEventCode(std::int32_t id, TCodeObject** code) override;
  std::int32_t ZENCALL CallMethod(std::int32_t id) override;
  std::int32_t ZENCALL CloneCast(LXCAST*** cell) override;
  std::int32_t ZENCALL SaveProps(std::uint8_t text, IStream* stream) override;
  std::uint8_t ZENCALL LoadProps(std::uint8_t text, IStream* stream, VARIANT* error) override;

  // What client objects call back: the cast with owner handle `owner`
  // runs its OnInfo handler with `text`.
  static void ZENCALL InfoCallback(std::int32_t owner, VARIANT text);
  // Runs the OnInfo code with `text` as its parameter.
  void DeliverInfo(const WideText& text);

  // The OnInfo handler every new cast starts with (does nothing).
  static const char kDefaultOnInfo[];

  TCodeObject* OnInfoCode = nullptr;
  std::uint8_t Enabled = 1;
  std::unique_ptr<LookupClient> Client;
  WideText ClientInfo;
  std::string Book;
  std::uint8_t AutoConnect = 1;
  std::uint8_t connected = 0;

 protected:
  ~TCast_LxClient() override = default;

 private:
  void Connect();
  void reset_code();
};

// Creates a lookup client cast in a new cell: the cell, or null.
LXCAST** make_client_cast(Library& library, const CastArgs& args);

}  // namespace lxclient
