// Helpers of the Wine tests: the build's bin folder, a target window on its
// own thread, LxServer.exe as a child process, and polling with a deadline.
#pragma once
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "window_screenshot.h"

namespace lxtest {

inline std::string bin_dir() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir = path;
  const std::size_t slash = dir.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
}

// Polls `done` every 20 ms until it holds or `timeout_ms` pass.
template <class Pred>
bool wait_until(Pred done, int timeout_ms = 15000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    Sleep(20);
  }
}

// A visible top-level window with a message loop of its own, as an
// application the pointer can rest over.
class TargetWindow {
 public:
  TargetWindow(const std::string& title, int x, int y, int w, int h) {
    thread_ = std::thread([=] {
      WNDCLASSA wc = {};
      wc.lpfnWndProc = DefWindowProcA;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      wc.lpszClassName = "LxTestTarget";
      RegisterClassA(&wc);
      HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, "LxTestTarget", title.c_str(),
                                  WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                                  wc.hInstance, nullptr);
      {
        std::lock_guard<std::mutex> guard(lock_);
        hwnd_ = hwnd;
        thread_id_ = GetCurrentThreadId();
        ready_ = true;
      }
      cv_.notify_all();
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_APP) {
          SetForegroundWindow(hwnd);
          SetFocus(hwnd);
          continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      DestroyWindow(hwnd);
    });
    std::unique_lock<std::mutex> guard(lock_);
    cv_.wait(guard, [this] { return ready_; });
  }
  ~TargetWindow() {
    PostThreadMessageA(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  TargetWindow(const TargetWindow&) = delete;
  TargetWindow& operator=(const TargetWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // Brings the window to the front from its own thread, and waits for it.
  bool activate() {
    PostThreadMessageA(thread_id_, WM_APP, 0, 0);
    return wait_until([this] { return GetForegroundWindow() == hwnd_; }, 5000);
  }

 private:
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable cv_;
  bool ready_ = false;
  HWND hwnd_ = nullptr;
  DWORD thread_id_ = 0;
};

// A program of the bin folder started by a test (LxServer.exe unless named);
// ended when the test is done with it.
class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess() { kill(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool start(const std::string& program = "LxServer.exe", const std::string& arguments = "") {
    const std::string dir = bin_dir();
    std::string exe = dir + "\\" + program;
    std::string command = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    return CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                          dir.c_str(), &si, &info_) != 0;
  }

  // The server's window, once it exists.
  HWND wait_for_window(int timeout_ms = 15000) {
    HWND found = nullptr;
    wait_until(
        [&] {
          found = window();
          return found != nullptr || !running();
        },
        timeout_ms);
    return found;
  }

  HWND window() const {
    HWND w = nullptr;
    while ((w = FindWindowExA(nullptr, w, "TfrmLexitipServer", "Lexitip Server")) != nullptr) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid == info_.dwProcessId) return w;
    }
    return nullptr;
  }

  DWORD pid() const { return info_.dwProcessId; }
  DWORD thread_id() const { return info_.dwThreadId; }
  bool running() const {
    return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
  }
  bool wait_exit(int timeout_ms) {
    return info_.hProcess &&
           WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout_ms)) == WAIT_OBJECT_0;
  }
  DWORD exit_code() const {
    DWORD code = STILL_ACTIVE;
    if (info_.hProcess) GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

  void kill() {
    if (!info_.hProcess) return;
    if (running()) {
      TerminateProcess(info_.hProcess, 9);
      WaitForSingleObject(info_.hProcess, 10000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
    info_ = PROCESS_INFORMATION();
  }

 private:
  PROCESS_INFORMATION info_ = {};
};

// Message boxes a process shows: its visible top-level dialogs with the
// title given (the server's unless named; empty: any title).
struct BoxSearch {
  DWORD pid;
  std::string title;
  std::vector<HWND> found;
};

inline BOOL CALLBACK collect_box(HWND w, LPARAM param) {
  auto* s = reinterpret_cast<BoxSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  char cls[64] = "", title[64] = "";
  GetClassNameA(w, cls, sizeof cls);
  GetWindowTextA(w, title, sizeof title);
  if (owner == s->pid && std::string(cls) == "#32770" && (s->title.empty() || s->title == title) &&
      IsWindowVisible(w))
    s->found.push_back(w);
  return TRUE;
}

inline std::vector<HWND> report_boxes(DWORD pid, const std::string& title = "Lexitip Server") {
  BoxSearch search{pid, title, {}};
  EnumWindows(collect_box, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline std::string box_text(HWND box) {
  std::string all;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char text[512] = "";
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(child, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, &copied);
    all += text;
    all += '\n';
  }
  return all;
}

// The same texts as UTF-16, for the localised boxes.
inline std::wstring box_wtext(HWND box) {
  std::wstring all;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t text[512] = L"";
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(child, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, &copied);
    all += text;
    all += L'\n';
  }
  return all;
}

// When LX_SCREENSHOTS names a folder, writes what the screen shows of
// `window` there as NAME.bmp (24 bits); otherwise does nothing.
inline void save_screenshot_if_asked(HWND window, const std::string& name) {
  const std::string folder = zentest::screenshot_folder("LX_SCREENSHOTS");
  if (folder.empty()) return;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(500);  // the server paints on its own thread
  zentest::write_window_bmp(window, folder + "\\" + name + ".bmp");
}

}  // namespace lxtest
