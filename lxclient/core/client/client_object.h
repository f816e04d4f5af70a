// The state and the algorithms of the client automation object (LxZentro)
// the hub calls: delivering text to its cast, and registering itself with
// the hub, starting the server when none runs. The COM shell in win32/
// wraps it; ServerAccess is its way to the hub, the server window, the
// registry and the shell.
#pragma once
#include <cstdint>
#include <string>

#include "client/lookup_link.h"
#include "platform/variant.h"

namespace lxclient {

class ServerAccess {
 public:
  virtual ~ServerAccess() = default;
  // "RegisterClient" on the active hub with comm by reference; false when
  // there is no hub or the call failed, else the answer as a number.
  virtual bool register_client(VARIANT& comm, std::int32_t& number) = 0;
  // "UnRegisterClient" on the active hub; failures are not reported.
  virtual void unregister_client(std::int32_t number) = 0;
  virtual bool server_window_exists() = 0;
  // HKLM "ProgramFilesDir"; empty when it cannot be read.
  virtual std::string program_files_dir() = 0;
  // Opens the file through the shell; true when the shell reports success.
  virtual bool open(const std::string& path) = 0;
  // The pause between two attempts to reach a starting server.
  virtual void pause() = 0;
};

// After starting the server, the hub is tried this many times, one pause
// (kStartPauseMs) apart: the book's thread waits at most about 10 seconds
// (a server under load may take several seconds to publish its hub).
inline constexpr int kStartAttempts = 40;
inline constexpr int kStartPauseMs = 250;

// Where the server program is: the programs folder, one backslash,
// "Norvale\Lexitip\LxServer.exe".
std::string server_program(std::string program_files);

class ClientObject {
 public:
  // Calls the callback with the owner and the text; false with the reason
  // when there is none or it failed.
  bool Info(const WideText& text, std::string& error) const;
  // Registers with the hub once in the object's life (see client_object.cpp).
  void Register(ServerAccess& server, VARIANT& comm);
  void UnRegister(ServerAccess& server) const;

  std::int32_t owner = 0;
  std::int32_t callback = 0;  // a callback_handle
  WideText client_info;
  std::int32_t number = 0;
  bool registered = false;

 private:
  bool try_register(ServerAccess& server, VARIANT& comm);
};

}  // namespace lxclient
