/*
 * Carries out one lookup with real processes, step by step. make_base fills an archive base,
 * start_server brings up the hub, open_book starts the book on that base, look_up rests the
 * pointer over a window and polls for the results, and close_book checks that the hub is left
 * without clients. Each step relies on what the ones before it set up, and a failing step stores
 * its reason and returns false, so callers can chain them with &&. The destructor cleans up after
 * whichever steps have run.
 */
#include "lookup_trip.h"

#include <objbase.h>

#include "lxdoubles_control.h"

namespace lookuptrip {

namespace {

using lxtest::bin_dir;
using lxtest::wait_until;

// Each limit is for one wait, not for a whole step: start_server waits twice with kServerMs, so it
// can take about 40 seconds before it fails.
constexpr int kToolMs = 30000;    // zbase.exe, regsvr32.exe
constexpr int kServerMs = 20000;  // LxServer.exe up, its hub active
constexpr int kBookMs = 20000;    // LookupBook.exe up, its cast registered
constexpr int kLookupMs = 20000;  // pointer at rest → the hub's post → the script's lines
constexpr int kEndMs = 10000;     // a process asked to end

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The first call only measures and the second fills a string of that size. The length is passed
// explicitly, so no terminating null is counted; a length of 0 is an error to WideCharToMultiByte,
// hence the early return.
std::string narrow(const std::wstring& s) {
  if (s.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &out[0], n, nullptr, nullptr);
  return out;
}

// Runs `exe` with `arguments` and waits for it; its exit code, or -1 when
// it did not start or did not end in time (then it is ended). What it
// writes on its standard output goes into `output`.
long run_tool(const std::string& exe, const std::string& arguments, std::string& output) {
  output.clear();
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  char file[MAX_PATH];
  if (!GetTempFileNameA(temp, "trp", 0, file)) return -1;
  // The child can write to the handle only if it is inheritable and CreateProcessA is told to
  // inherit. A file, unlike a pipe, cannot fill up and block the child while this side waits
  // without reading.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(file, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (out == INVALID_HANDLE_VALUE) return -1;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  si.hStdError = out;
  si.hStdInput = nullptr;
  PROCESS_INFORMATION pi = {};
  std::string command = quoted(exe) + " " + arguments;
  long code = -1;
  if (CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    if (WaitForSingleObject(pi.hProcess, kToolMs) == WAIT_OBJECT_0) {
      DWORD exit = 0;
      GetExitCodeProcess(pi.hProcess, &exit);
      code = static_cast<long>(exit);
    } else {
      // TerminateProcess returns before the process is gone, so a second wait follows; code stays
      // -1.
      TerminateProcess(pi.hProcess, 9);
      WaitForSingleObject(pi.hProcess, kEndMs);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  // The child's inherited handle shares this file pointer, which now stands behind the output;
  // without the rewind nothing would be read.
  SetFilePointer(out, 0, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(out, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
  CloseHandle(out);
  DeleteFileA(file);
  return code;
}

// What the message boxes of process `pid` say (the interpreter shows the
// compile errors of scripts in one).
std::string boxes_of(DWORD pid) {
  std::string texts;
  for (HWND box : lxtest::report_boxes(pid, "")) {
    std::string text = lxtest::box_text(box);
    // Line breaks become blanks so that the text fits into a one-line failure reason.
    for (char& c : text)
      if (c == '\n' || c == '\r') c = ' ';
    texts += " [message box: " + text + "]";
  }
  return texts;
}

std::string regsvr32() {
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  return std::string(system) + "\\regsvr32.exe";
}

std::string client_library() { return bin_dir() + "\\LxClient.znx"; }

// Callers print the number beside this text, so a code not listed here can still be told apart.
const char* book_exit_meaning(DWORD code) {
  switch (code) {
    case 2: return "usage";
    case 3: return "LxClient.znx or its cast missing";
    case 4: return "script unreadable";
    case 5: return "nobody ended it";
    default: return "crashed or was killed";
  }
}

}  // namespace

Book sample_book() {
  return {ZEN_EXAMPLES_DIR "/dictionary/oninfo.zs", ZEN_EXAMPLES_DIR "/dictionary/entries"};
}

LookupTrip::LookupTrip(Note note) : note_(std::move(note)), debugger_("TfrmMess", "Debugger") {
  // S_FALSE, for a thread already initialized, also counts as success and needs its own
  // CoUninitialize; a failed call must not be balanced by one.
  com_ = SUCCEEDED(CoInitialize(nullptr));
  lxdoubles::reset();
  lxdoubles::register_classes(bin_dir() + "\\LxDoubles.dll");
  lxdoubles::list_plugins({lxdoubles::kPlugInA});
  // look_up gives its window a title that begins with this same word, so change both together.
  lxdoubles::configure_plugin(lxdoubles::kPlugInA, "LxTarget");
  lxdoubles::configure_plugin(lxdoubles::kDefaultPlugIn, "no such window");
  // Parks the pointer away from kX, kY, so that look_up's later move really changes its position.
  SetCursorPos(2, 2);
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The process id keeps the files of runs going on side by side apart.
  folder_ = std::string(temp) + "lookuptrip-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder_.c_str(), nullptr);
}

// The book goes first because it is a client of the server's hub, then the server, and only then
// the registrations. The base must be deleted before the folder, since RemoveDirectoryA removes
// only empty ones.
LookupTrip::~LookupTrip() {
  end_book();
  end_server();
  target_.reset();
  std::string ignored;
  if (client_registered_) run_tool(regsvr32(), "/s /u " + quoted(client_library()), ignored);
  lxdoubles::unlist_plugins();
  lxdoubles::unregister_class(lxdoubles::kHubProgId, lxdoubles::kHubClsid);
  for (const auto& c : lxdoubles::kPlugIns) lxdoubles::unregister_class(c.prog_id, c.clsid);
  lxdoubles::reset();
  if (!base_.empty()) {
    DeleteFileA(base_.c_str());
    DeleteFileA((base_ + "-journal").c_str());
  }
  RemoveDirectoryA(folder_.c_str());
  if (com_) CoUninitialize();
}

// Returns false so that a step can report and leave in one statement.
bool LookupTrip::fail(const std::string& what) {
  failure_ = what;
  return false;
}

void LookupTrip::tell(const std::string& who, const std::string& what) const {
  // The default Note is empty, and calling an empty std::function would throw.
  if (note_) note_(who, what);
}

bool LookupTrip::make_base(const std::string& entries) {
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((entries + "\\*.txt").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    // FindFirstFileA has already delivered the first match, so it is stored before the next one is
    // asked for.
    do files.push_back(entries + "\\" + found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
  }
  if (files.empty()) return fail("no entries (*.txt) in " + entries);
  // Set before the first add, so that the destructor also deletes a base left half filled by a
  // failure.
  base_ = folder_ + "\\dict.zb";
  // As the README makes the sample base: one add per entry (the first
  // creates the base).
  for (const std::string& file : files) {
    std::string output;
    const long code = run_tool(bin_dir() + "\\zbase.exe", "add " + quoted(base_) + " " + quoted(file), output);
    // A tool that did not start or ran out of time answers -1 and ends here too.
    if (code != 0) return fail("zbase.exe add " + file + " answered " + std::to_string(code) + ": " + output);
  }
  tell("zbase", "made the book's archive base " + base_ + " from " + std::to_string(files.size()) + " entries");
  return true;
}

bool LookupTrip::start_server() {
  if (!server_.start()) return fail("LxServer.exe did not start");
  if (!server_.wait_for_window(kServerMs)) return fail("LxServer.exe showed no server window");
  // A hub without clients counts 0, so 0 already means that it is active; a negative count means
  // that there is none yet.
  if (!wait_until([] { return lxdoubles::active_hub_clients() >= 0; }, kServerMs))
    return fail("LxServer.exe published no active hub (LxSup.LxComm)");
  tell("server", "LxServer.exe is serving; it made the hub LxSup.LxComm the active one");
  return true;
}

// The library is registered before the book starts, because LookupBook.exe ends with code 3 when
// the library or its cast is missing.
bool LookupTrip::open_book(const std::string& script) {
  std::string output;
  const long code = run_tool(regsvr32(), "/s " + quoted(client_library()), output);
  if (code != 0) return fail("regsvr32 LxClient.znx answered " + std::to_string(code));
  client_registered_ = true;
  if (!book_.start("LookupBook.exe", quoted(script) + " " + quoted(base_)))
    return fail("LookupBook.exe did not start");
  // Watching the process as well lets an early end be reported at once with its exit code, not
  // after the full 20 seconds.
  if (!wait_until([this] { return lxdoubles::active_hub_clients() == 1 || !book_.running(); }, kBookMs) ||
      !book_.running()) {
    if (!book_.running())
      return fail("LookupBook.exe ended with " + std::to_string(book_.exit_code()) + " (" +
                  book_exit_meaning(book_.exit_code()) + ")");
    return fail("the book's lookup client cast did not register with the hub (clients: " +
                std::to_string(lxdoubles::active_hub_clients()) + ")");
  }
  tell("book", "LookupBook.exe loaded LxClient.znx; its lookup client cast registered with the hub (1 client)");
  return true;
}

// The plug-in's answer is set before the window appears and the pointer moves, so the word is
// ready for the first lookup there. Earlier posts and lines are not cleared, so the method counts
// on there being none.
bool LookupTrip::look_up(const std::string& word, std::size_t lines) {
  const std::string title = "LxTarget " + word;
  lxdoubles::set_plugin_text(lxdoubles::kPlugInA, "Info", word);
  target_ = std::make_unique<lxtest::TargetWindow>(title, 300, 200, 200, 150);
  if (!SetCursorPos(kX, kY)) return fail("the pointer could not be moved");
  tell("pointer", "rests at " + std::to_string(kX) + "," + std::to_string(kY) + " over the window \"" + title +
                      "\"");
  if (!wait_until([] { return !lxdoubles::hub_posts().empty(); }, kLookupMs))
    return fail("no lookup reached the hub (text-source plug-in calls: " +
                std::to_string(lxdoubles::plugin_calls(lxdoubles::kPlugInA)) + ")");
  tell("plug-in", std::string(lxdoubles::kPlugInA) + " answered \"" + word + "\" for the window under the pointer");
  tell("hub", "PostInfo " + narrow(lxdoubles::hub_posts().front()));
  // The wait also stops when the book ends, and the line count then decides: with lines = 2 and
  // one line printed the step fails with "1 of 2 lines", while a book that printed both before
  // ending passes.
  if (!wait_until([&] { return printed().size() >= lines || !book_.running(); }, kLookupMs) ||
      printed().size() < lines)
    return fail("the book's script printed " + std::to_string(printed().size()) + " of " +
                std::to_string(lines) + " lines" +
                (book_.running() ? boxes_of(book_.pid()) : std::string(" (LookupBook.exe ended)")));
  for (const std::string& line : printed()) tell("script", line);
  return true;
}

bool LookupTrip::close_book() {
  // WM_QUIT ends the book's message loop instead of killing the process, which gives the cast the
  // chance to unregister.
  PostThreadMessageA(book_.thread_id(), WM_QUIT, 0, 0);
  if (!book_.wait_exit(kEndMs)) return fail("LookupBook.exe did not end when asked");
  if (book_.exit_code() != 0)
    return fail("LookupBook.exe ended with " + std::to_string(book_.exit_code()) + " (" +
                book_exit_meaning(book_.exit_code()) + ")");
  // Counted only after the process has ended, when the unregistering must be over.
  const long clients = lxdoubles::active_hub_clients();
  if (clients != 0) return fail("after the book's stop the hub has " + std::to_string(clients) + " clients");
  tell("book", "stopped; its cast unregistered from the hub (0 clients)");
  return true;
}

std::vector<std::wstring> LookupTrip::posts() const { return lxdoubles::hub_posts(); }

std::vector<std::string> LookupTrip::printed() const {
  std::vector<std::string> lines;
  // c_str() cuts each message at its first null, so a terminator sent along does not become part
  // of the line.
  for (const auto& m : debugger_.received()) lines.push_back(m.bytes.c_str());
  return lines;
}

void LookupTrip::end_book() {
  if (!book_.running()) return;
  PostThreadMessageA(book_.thread_id(), WM_QUIT, 0, 0);
  book_.wait_exit(kEndMs);
  book_.kill();
}

// A close request lets the server withdraw its hub; whatever still runs
// afterwards is ended.
void LookupTrip::end_server() {
  if (!server_.running()) return;
  // The server asks before closing while clients are counted, and nobody would answer here.
  // CloseRequested is set last, so the other two values are in place when the server sees it.
  lxdoubles::set_hub("FailCloseRequested", 0);
  lxdoubles::set_hub("ClientCount", 0);
  lxdoubles::set_hub("CloseRequested", 1);
  server_.wait_exit(kEndMs);
  server_.kill();
}

}  // namespace lookuptrip
