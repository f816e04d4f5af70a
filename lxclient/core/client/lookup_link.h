// How a lookup client cast reaches the outside: it makes client automation
// objects and sends broadcasts through the library's link. The Windows
// shell fills the link with COM (the LxZentro class, the active
// "LxServer.LxComm"); tests put doubles in; with nothing in it a cast stays
// unconnected and broadcasts go nowhere.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/variant.h"
#include "lxclient.h"
#include "variants.h"

namespace lxclient {

// The cast's view of one client automation object (ILxZentro).
class LookupClient {
 public:
  virtual ~LookupClient() = default;
  // The object calls `callback` (a handle from callback_handle) with
  // `owner` for every lookup text.
  virtual bool set_owner(std::int32_t owner, std::int32_t callback) = 0;
  virtual bool set_client_info(const WideText& text) = 0;
  // Registers the object itself with the hub.
  virtual bool register_self() = 0;
  // False: the object answered a failure status.
  virtual bool unregister() = 0;
};

struct LookupLink {
  // A new client object, or null when none can be made.
  std::function<std::unique_ptr<LookupClient>()> create;
  // Sends a text to every book through the server; failures stay silent.
  std::function<void(const WideText& text)> broadcast;
};

// What a client object calls for each lookup text: the owner handle it was
// given and the text as a wide-string variant.
using ClientCallback = void(ZENCALL*)(std::int32_t owner, VARIANT text);

// A client object's callback travels as a 32-bit value: the address in
// 32-bit builds; in 64-bit builds a number this library maps back (only
// its own callback is known there).
std::int32_t callback_handle(ClientCallback callback);
ClientCallback callback_from_handle(std::int32_t handle);

}  // namespace lxclient
