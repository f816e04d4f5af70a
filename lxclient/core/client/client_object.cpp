/*
 * Delivers lookup text to the owning cast through its callback handle and manages the object's
 * registration with the hub. Register tries the hub directly, then starts the server if no server
 * window exists, and retries; the number obtained is what UnRegister hands back.
 */
#include "client/client_object.h"

#include <exception>

namespace lxclient {

// Adds a backslash only if the folder does not end in one; an empty folder gives a path that
// starts with a backslash.
std::string server_program(std::string program_files) {
  if (program_files.empty() || program_files.back() != '\\') program_files += '\\';
  return program_files + "Norvale\\Lexitip\\LxServer.exe";
}

bool ClientObject::Info(const WideText& text, std::string& error) const {
  const ClientCallback deliver = callback_from_handle(callback);
  if (!deliver) {
    error = "No owner to deliver to";
    return false;
  }
  VARIANT value;
  if (!wide_variant(text, value)) {
    error = "Out of memory";
    return false;
  }
  try {
    deliver(owner, value);
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "Delivery failed";
  }
  platform::variant_clear(&value);
  // The result is read from error, so the caller must pass it in empty.
  return error.empty();
}

bool ClientObject::try_register(ServerAccess& server, VARIANT& comm) {
  std::int32_t n = 0;
  if (!server.register_client(comm, n)) return false;
  number = n;
  registered = true;
  return true;
}

void ClientObject::Register(ServerAccess& server, VARIANT& comm) {
  if (registered || try_register(server, comm)) return;
  // A server window without a hub: the server is starting or ending.
  if (server.server_window_exists()) return;
  if (!server.open(server_program(server.program_files_dir()))) return;
  for (int attempt = 0; attempt < kStartAttempts && !registered; ++attempt) {
    server.pause();
    try_register(server, comm);
  }
}

void ClientObject::UnRegister(ServerAccess& server) const {
  if (registered) server.unregister_client(number);
}

}  // namespace lxclient
