// The client object's way to the outside on Windows: the active hub by its
// programmatic identifier, the server window, the registry and the shell.
#pragma once
#include "client/client_object.h"

namespace lxclient {

class Win32ServerAccess : public ServerAccess {
 public:
  bool register_client(VARIANT& comm, std::int32_t& number) override;
  void unregister_client(std::int32_t number) override;
  bool server_window_exists() override;
  std::string program_files_dir() override;
  bool open(const std::string& path) override;
  void pause() override;
};

// Calls `name` late-bound on the active object of `prog_id` with the
// arguments (first argument first); S_OK and *result (when given) or the
// failure.
HRESULT call_active(const wchar_t* prog_id, const wchar_t* name, VARIANT* args, UINT count, VARIANT* result);

}  // namespace lxclient
