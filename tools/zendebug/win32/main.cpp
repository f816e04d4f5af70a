// zendebug [--log FILE]
// Opens the receiving window of the debug output channel (class "TfrmDebug",
// titled "Zentrovista Debugger"), which zenprs, zenkrn and LxServerDLL reach,
// and prints every text they send, one line each:
//   2026-12-16 15:04:05.123 [1234 player.exe] text
// until the window is closed or Ctrl+C is pressed. --log appends the same
// lines to FILE. Exit 0 when closed, 1 when another viewer already has the
// window, 2 on a usage error or a log that cannot be opened.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "debug_line.h"
#include "platform/window.h"
#include "sender_win32.h"

namespace {

const char kClass[] = "TfrmDebug";
const char kTitle[] = "Zentrovista Debugger";

HWND g_window = nullptr;

BOOL WINAPI on_console_event(DWORD) {
  if (g_window) PostMessageA(g_window, WM_CLOSE, 0, 0);
  return TRUE;
}

std::string local_time() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, t.wMilliseconds);
  return text;
}

int usage() {
  std::fprintf(stderr, "usage: zendebug [--log FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* log_path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
      log_path = argv[++i];
    } else {
      return usage();
    }
  }
  if (FindWindowA(kClass, kTitle)) {
    std::fprintf(stderr, "zendebug: a debugger window (\"%s\") is already open; close that viewer first\n",
                 kTitle);
    return 1;
  }
  FILE* log = nullptr;
  if (log_path && !(log = std::fopen(log_path, "ab"))) {
    std::fprintf(stderr, "zendebug: cannot open the log %s for appending; check the folder and its rights\n",
                 log_path);
    return 2;
  }

  zendebug::SenderNames senders;
  const platform::WindowHandle window = platform::create_copy_data_window(
      kClass, kTitle, [&](std::uintptr_t wparam, std::uint32_t, const void* data, std::uint32_t size) {
        const std::string line = zendebug::format_line({local_time(), senders.name(wparam), data, size});
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
        if (log) {
          std::fprintf(log, "%s\r\n", line.c_str());
          std::fflush(log);
        }
        return std::intptr_t{1};
      });
  if (!window) {
    std::fprintf(stderr, "zendebug: cannot open the debugger window (error %lu)\n", GetLastError());
    if (log) std::fclose(log);
    return 2;
  }
  g_window = reinterpret_cast<HWND>(window);
  SetConsoleCtrlHandler(on_console_event, TRUE);
  std::fprintf(stderr, "zendebug: receiving debug output as \"%s\"; Ctrl+C or closing the window ends it\n",
               kTitle);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  g_window = nullptr;
  platform::destroy_copy_data_window(window);
  if (log) std::fclose(log);
  return 0;
}
