// LookupBook.exe: the host player of a book with one lookup client cast,
// for the lookup's end-to-end run under Wine (never shipped). It loads
// LxClient.znx, makes the cast with the given script as its OnInfo handler,
// names the given archive base as the movie's base, sends the start
// message (the cast registers with the hub) and serves the hub's calls.
//
//   LookupBook.exe SCRIPT BASE
//
// WM_QUIT to its main thread sends the stop message (the cast unregisters)
// and ends it with 0. Other exit codes: 2 usage, 3 LxClient.znx or its
// cast missing, 4 the script unreadable, 5 nobody ended it within
// kLifetimeMs.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <string>

#include "cast_host.h"
#include "script_host.h"
#include "script_file.h"

namespace {

constexpr DWORD kLifetimeMs = 120000;

// Pumps messages (the hub's calls arrive through them) until WM_QUIT;
// false when the lifetime ran out first.
bool serve(DWORD lifetime_ms) {
  const DWORD until = GetTickCount() + lifetime_ms;
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return true;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    const LONG left = static_cast<LONG>(until - GetTickCount());
    if (left <= 0) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
  }
}

int run_book(const std::string& script, const std::string& base) {
  cast_test::CastHost host;
  if (!host.loaded()) {
    std::fprintf(stderr, "LookupBook: LxClient.znx did not load\n");
    return 3;
  }
  cast_test::ScriptHost scripts(cast_test::CastHost::kMovie, base);
  LXCAST* cast = host.make_client("Lookup");
  if (!cast) {
    std::fprintf(stderr, "LookupBook: LxClient.znx made no cast\n");
    return 3;
  }
  TCodeObject* code = nullptr;
  CreateParseModule(cast->Owner, script.c_str(), &code, cast_test::CastHost::kMovie,
                    cast_test::CastHost::kScore);
  cast->lpVtbl->SetEventCode(cast, -1, code);
  const LXMESSAGE start = cast_test::message(LXMSG_START);
  cast->lpVtbl->PlayMessage(cast, &start);
  const bool asked = serve(kLifetimeMs);
  const LXMESSAGE stop = cast_test::message(LXMSG_STOP);
  cast->lpVtbl->PlayMessage(cast, &stop);
  host.free(cast);
  return asked ? 0 : 5;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: LookupBook SCRIPT BASE\n");
    return 2;
  }
  // Read as the tools read scripts: bare LF breaks count as CR LF.
  zenhost::ScriptText script;
  std::string error;
  if (!zenhost::load_script(argv[1], false, script, error) || script.bytes.empty()) {
    std::fprintf(stderr, "LookupBook: %s\n", error.empty() ? argv[1] : error.c_str());
    return 4;
  }
  // The player's thread is a single-threaded apartment: the hub's calls
  // are delivered through its message loop.
  if (FAILED(CoInitialize(nullptr))) return 3;
  const int rc = run_book(script.bytes, argv[2]);
  CoUninitialize();
  return rc;
}
