// zendebug.exe as an author runs it: started beside the libraries, it
// receives what zenkrn.dll sends on the debug output channel and logs it.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "zenkrn.h"
#undef DeleteFile
#undef CopyFile

namespace {

const char kClass[] = "TfrmDebug";
const char kTitle[] = "Zentrovista Debugger";

std::string program_folder() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string p(path, n);
  return p.substr(0, p.find_last_of("\\/") + 1);
}

std::string temp_path(const char* name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + "zendebug_test_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A started zendebug.exe; its output goes nowhere, the test reads the log.
struct Viewer {
  PROCESS_INFORMATION process{};

  bool start(const std::string& arguments) {
    std::string command = "\"" + program_folder() + "zendebug.exe\" " + arguments;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    const BOOL ok = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                   &startup, &process);
    CloseHandle(nul);
    return ok != FALSE;
  }

  // The exit code, or -1 when it did not end in time.
  long wait_exit(DWORD ms) {
    if (WaitForSingleObject(process.hProcess, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<long>(code);
  }

  ~Viewer() {
    if (!process.hProcess) return;
    if (wait_exit(0) < 0) TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
};

// The viewer's window, once it is open (waits up to 30 s for a slow start).
HWND wait_for_window(Viewer& viewer) {
  for (int i = 0; i < 600; ++i) {
    if (HWND w = FindWindowA(kClass, kTitle)) return w;
    if (viewer.wait_exit(50) >= 0) return nullptr;
  }
  return nullptr;
}

TEST(ZenDebug, LogsWhatTheKernelSendsWithItsProcess) {
  const std::string log = temp_path("viewer.log"), base = temp_path("book.zb"), item = temp_path("item.txt");
  std::ofstream(log, std::ios::binary) << "earlier line\r\n";
  std::ofstream(item, std::ios::binary) << "entry";
  DeleteFileA(base.c_str());
  ASSERT_EQ(AddFile(base.c_str(), item.c_str(), nullptr), 1);

  Viewer viewer;
  ASSERT_TRUE(viewer.start("--log \"" + log + "\""));
  HWND window = wait_for_window(viewer);
  ASSERT_NE(window, nullptr) << "zendebug.exe did not open its window";

  // A second viewer finds the window taken and says so.
  Viewer second;
  ASSERT_TRUE(second.start(""));
  EXPECT_EQ(second.wait_exit(30000), 1);

  // zenkrn.dll reports a missing item on the channel (target: TfrmDebug).
  TBaseFileInfo info{};
  EXPECT_NE(GetFile(base.c_str(), "missing.txt", &info), 1);

  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(viewer.wait_exit(30000), 0);

  const std::string text = read_file(log);
  EXPECT_EQ(text.rfind("earlier line\r\n", 0), 0u) << text;  // appended, not replaced
  EXPECT_NE(text.find("zendebug_tests.exe] FILE NOT FOUND : \"missing.txt\"\r\n"), std::string::npos) << text;
  DeleteFileA(log.c_str());
  DeleteFileA(base.c_str());
  DeleteFileA(item.c_str());
}

TEST(ZenDebug, RefusesAnUnwritableLog) {
  Viewer viewer;
  ASSERT_TRUE(viewer.start("--log \"" + temp_path("no-such-folder") + "\\sub\\x.log\""));
  EXPECT_EQ(viewer.wait_exit(30000), 2);
  EXPECT_EQ(FindWindowA(kClass, kTitle), nullptr);
}

}  // namespace
