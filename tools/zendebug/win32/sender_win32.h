// Who sent a copy-data message. Windows does not tell a receiver the sender
// of a sent message: wParam names the sending window by custom, but the
// debug output channel sends 0. Then the sender is taken to be the process
// that has one of the libraries loaded, which is exact while one book runs.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zendebug {

class SenderNames {
 public:
  // "1234 player.exe"; "?" when no process fits; several candidates joined
  // with " or ".
  std::string name(std::uintptr_t wparam);

 private:
  void refresh();
  std::string describe(DWORD pid) const;

  std::map<DWORD, std::string> processes_;  // pid -> program file name
  std::vector<DWORD> candidates_;           // processes with a library loaded
  DWORD refreshed_at_ = 0;
  bool fresh_ = false;
};

}  // namespace zendebug
