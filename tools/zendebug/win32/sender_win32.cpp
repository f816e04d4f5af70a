/*
 * Names the sender of a message from snapshots of the running processes. refresh() rebuilds both
 * the pid-to-program table and the list of processes that have a sending library loaded. name()
 * decides when that picture is too old, then prefers the window it was given and falls back to the
 * candidates.
 */
#include "sender_win32.h"

#include <tlhelp32.h>

#include <cstring>

namespace zendebug {
namespace {

// The libraries that send on the debug output channel.
const char* const kSenders[] = {"zenprs.dll", "zenkrn.dll", "lxserverdll.dll"};
constexpr DWORD kRefreshMs = 1000;

bool loads_a_sender(DWORD pid) {
  DWORD flags = TH32CS_SNAPMODULE;
#ifdef TH32CS_SNAPMODULE32
  flags |= TH32CS_SNAPMODULE32;
#endif
  HANDLE snap = CreateToolhelp32Snapshot(flags, pid);
  // A process whose modules cannot be listed counts as not sending.
  if (snap == INVALID_HANDLE_VALUE) return false;
  MODULEENTRY32 module;
  module.dwSize = sizeof module;
  bool found = false;
  for (BOOL more = Module32First(snap, &module); more && !found; more = Module32Next(snap, &module)) {
    for (const char* name : kSenders) found = found || lstrcmpiA(module.szModule, name) == 0;
  }
  CloseHandle(snap);
  return found;
}

}  // namespace

void SenderNames::refresh() {
  processes_.clear();
  candidates_.clear();
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap != INVALID_HANDLE_VALUE) {
    PROCESSENTRY32 process;
    process.dwSize = sizeof process;
    for (BOOL more = Process32First(snap, &process); more; more = Process32Next(snap, &process)) {
      processes_[process.th32ProcessID] = process.szExeFile;
      // Pid 0 must be skipped because a module snapshot of pid 0 means the calling process.
      if (process.th32ProcessID != GetCurrentProcessId() && process.th32ProcessID != 0 &&
          loads_a_sender(process.th32ProcessID))
        candidates_.push_back(process.th32ProcessID);
    }
    CloseHandle(snap);
  }
  // Unsigned subtraction in name() keeps the age right when the tick count wraps to 0.
  refreshed_at_ = GetTickCount();
  fresh_ = true;
}

std::string SenderNames::describe(DWORD pid) const {
  const auto it = processes_.find(pid);
  return std::to_string(pid) + " " + (it == processes_.end() ? std::string("?") : it->second);
}

std::string SenderNames::name(std::uintptr_t wparam) {
  // At most one look at the process list a second: the sender waits meanwhile.
  // A book started since the last look is not a candidate yet: look again.
  if (!fresh_ || GetTickCount() - refreshed_at_ > kRefreshMs || (!wparam && candidates_.empty())) refresh();
  HWND window = reinterpret_cast<HWND>(wparam);
  if (window && IsWindow(window)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // The window's process may have started after the last look, so this refresh ignores the
    // one-second limit. If the pid is still not listed, the answer is like "1234 ?".
    if (processes_.find(pid) == processes_.end()) refresh();
    return describe(pid);
  }
  if (candidates_.empty()) return "?";
  std::string names;
  for (DWORD pid : candidates_) names += (names.empty() ? "" : " or ") + describe(pid);
  return names;
}

}  // namespace zendebug
