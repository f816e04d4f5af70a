/*
 * Carries out the core's requests with Windows and COM: desktop queries, calls into the server
 * DLL, the lookup hub, the registry link, the tray icon and message boxes. Failing hub calls
 * become ServerError exceptions whose text comes from the hub or the system. The hub is created by
 * ComSystem and owned through ComHub, which ends its registration before dropping its references.
 * MainForm keeps the timer and tray state that later calls depend on.
 */
#include "win32_ports.h"

#include <oleauto.h>
#include <shellapi.h>

#include "lx_comm.h"
#include "settings_form.h"
#include "lxserverdll.h"

namespace lxserver::win32 {
namespace {

constexpr char kServerKey[] = "Software\\Norvale\\Lexitip";

// Reads the text in the ANSI code page, as the registry's A functions deliver it; from_utf8 is for
// the visible texts.
std::wstring widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

std::string narrow(const wchar_t* text, UINT length) {
  if (!text || length == 0) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr,
                              nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), &out[0], n, nullptr, nullptr);
  return out;
}

// The hub's own description of a failure when it left one, else the system's.
[[noreturn]] void hub_failed(HRESULT hr) {
  std::string message;
  IErrorInfo* info = nullptr;
  // Fetching the error object also clears it for this thread, so a later failure cannot pick up
  // this description.
  if (GetErrorInfo(0, &info) == S_OK && info) {
    BSTR description = nullptr;
    if (SUCCEEDED(info->GetDescription(&description)) && description)
      message = narrow(description, SysStringLen(description));
    SysFreeString(description);
    info->Release();
  }
  throw ServerError(message.empty() ? failure_text(hr) : message);
}

void check(HRESULT hr) {
  if (FAILED(hr)) hub_failed(hr);
}

// Takes over the caller's two references, one to the hub's IUnknown and one to its ILxComm, and
// releases both when destroyed. Copying is off because a copy would release them twice.
class ComHub final : public Hub {
 public:
  ComHub(IUnknown* unknown, ILxComm* comm) : unknown_(unknown), comm_(comm) {}
  ~ComHub() override {
    // The strong registration keeps its own reference to the hub, which would outlive the two
    // released below.
    revoke();
    comm_->Release();
    unknown_->Release();
  }
  ComHub(const ComHub&) = delete;
  ComHub& operator=(const ComHub&) = delete;

  void register_active() override {
    DWORD cookie = 0;
    check(RegisterActiveObject(unknown_, kClsidLxComm, ACTIVEOBJECT_STRONG, &cookie));
    // Stored only after success, so a nonzero cookie_ means there is a registration to revoke.
    cookie_ = cookie;
  }

  void post_info(const std::string& text) override {
    const std::wstring wide = widen(text);
    BSTR value = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!value) throw ServerError(failure_text(E_OUTOFMEMORY));
    HRESULT hr = comm_->PostInfo(value);
    // Freed before the check, because check may throw.
    SysFreeString(value);
    check(hr);
  }

  std::int32_t client_count() override {
    LONG count = 0;
    check(comm_->get_ClientCount(&count));
    return count;
  }

  bool close_requested() override {
    VARIANT_BOOL requested = VARIANT_FALSE;
    check(comm_->get_CloseRequested(&requested));
    return requested != VARIANT_FALSE;
  }

  // Clearing the cookie makes a second call do nothing, so both an early revoke and the destructor
  // may run it.
  void revoke() noexcept override {
    if (cookie_ != 0) {
      RevokeActiveObject(cookie_, nullptr);
      cookie_ = 0;
    }
  }

 private:
  IUnknown* unknown_;
  ILxComm* comm_;
  DWORD cookie_ = 0;
};

}  // namespace

std::string failure_text(HRESULT hr) {
  char* buffer = nullptr;
  DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text;
  if (n && buffer) text.assign(buffer, n);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  if (text.empty()) {
    // 10 characters of text, 8 hex digits and the terminator take 19 of the 32 bytes: 0x80040001
    // gives OLE error 80040001.
    char fallback[32];
    wsprintfA(fallback, "OLE error %08lX", static_cast<unsigned long>(hr));
    text = fallback;
  }
  return text;
}

// Looks for a hub in the running object table, where register_active puts it. On true the caller
// owns the reference in keep and must release it; on false keep is null.
bool hub_already_active(IUnknown** keep) {
  *keep = nullptr;
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(kLxCommProgId, &clsid))) return false;
  IUnknown* unknown = nullptr;
  if (FAILED(GetActiveObject(clsid, nullptr, &unknown)) || !unknown) return false;
  *keep = unknown;
  return true;
}

// --- desktop

Point SystemDesktop::cursor_pos() {
  POINT p;
  // Without a reading (a locked desktop) the pointer counts as unmoved.
  if (GetCursorPos(&p)) last_ = Point{p.x, p.y};
  return last_;
}

// The high bit is the key's state now; the low bit, pressed since an earlier call, is masked out.
bool SystemDesktop::ctrl_down() { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }

WindowId SystemDesktop::window_from_point(Point p) {
  POINT at = {p.x, p.y};
  return window_id(WindowFromPoint(at));
}

WindowId SystemDesktop::foreground_window() { return window_id(GetForegroundWindow()); }

WindowId SystemDesktop::top_level_of(WindowId window) {
  HWND handle = window_handle(window);
  // The window may have closed since its identifier was taken; 0 then stands for none.
  if (!IsWindow(handle)) return 0;
  return window_id(GetAncestor(handle, GA_ROOT));
}

void SystemDesktop::bring_to_foreground(WindowId window) {
  SetForegroundWindow(window_handle(window));
}

// --- LxServerDLL

std::int32_t ServerDll::add_plugins() { return AddPlugIns(); }
void ServerDll::remove_plugins() { RemovePlugIns(); }
void ServerDll::hook_keyboard() { HookKeyboard(); }
void ServerDll::unhook_keyboard() { UnHookKeyboard(); }

bool ServerDll::handle_app(WindowId window, std::int32_t kind, std::int32_t x, std::int32_t y,
                           bool changed) {
  return HandleApp(window, kind, x, y, changed ? 1 : 0) != 0;
}

std::string ServerDll::info() {
  const char* text = GetInfo();
  return text ? std::string(text) : std::string();
}

// --- system

std::unique_ptr<Hub> ComSystem::create_hub() {
  IUnknown* unknown = nullptr;
  HRESULT hr = CoCreateInstance(kClsidLxComm, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                IID_IUnknown, reinterpret_cast<void**>(&unknown));
  if (FAILED(hr)) throw ServerError(failure_text(hr));
  ILxComm* comm = nullptr;
  hr = unknown->QueryInterface(kIidILxComm, reinterpret_cast<void**>(&comm));
  if (FAILED(hr)) {
    unknown->Release();
    throw ServerError(failure_text(hr));
  }
  return std::make_unique<ComHub>(unknown, comm);
}

// Returns nothing when the key cannot be opened, and an empty link when the value is missing,
// empty or not a string.
std::optional<std::string> ComSystem::read_about_link() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServerKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  std::string link;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, "AboutWWW", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
    std::string data(size, '\0');
    if (RegQueryValueExA(key, "AboutWWW", nullptr, &type, reinterpret_cast<BYTE*>(&data[0]),
                         &size) == ERROR_SUCCESS) {
      // A registry string may come with or without its terminator: the 4 bytes abc and zero give
      // abc, and without a zero find returns npos and all is kept.
      data.resize(size);
      link = data.substr(0, data.find('\0'));
    }
  }
  RegCloseKey(key);
  return link;
}

std::string ComSystem::describe_failure(std::int32_t code) {
  return failure_text(static_cast<HRESULT>(code));
}

// --- the form

bool ComSystem::open_document(const std::string& link) {
  const std::wstring file = widen(link);
  const HINSTANCE result =
      ShellExecuteW(parent_, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

// While the timer is off the value is only stored, and set_watch_timer uses it at the next start.
void MainForm::set_watch_interval(std::uint32_t ms) {
  watch_interval_ = ms;
  if (watching_) set_watch_timer(true);  // SetTimer again replaces the interval
}

void MainForm::set_watch_timer(bool enabled) {
  if (!window_) return;
  watching_ = enabled;
  if (enabled)
    SetTimer(window_, kWatchTimer, watch_interval_, nullptr);
  else
    KillTimer(window_, kWatchTimer);
}

namespace {

// The version-1 record: size, window, identifier, flags, callback message,
// icon and a 64-byte tip; 88 bytes in the 32-bit program.
NOTIFYICONDATAA tray_record(HWND window, HICON icon) {
  NOTIFYICONDATAA data = {};
  data.cbSize = NOTIFYICONDATAA_V1_SIZE;
  data.hWnd = window;
  data.uID = kTrayIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kTrayCallback;
  data.hIcon = icon;
  lstrcpynA(data.szTip, "Lexitip", 64);
  return data;
}

#if !defined(_WIN64)
static_assert(NOTIFYICONDATAA_V1_SIZE == 88, "the tray record of the 32-bit program");
#endif  // 64-bit: the window and icon fields are pointer-sized, so the record is larger
static_assert((NIF_MESSAGE | NIF_ICON | NIF_TIP) == 7, "tray flags");

}  // namespace

void MainForm::add_tray_icon() {
  if (!window_) return;
  NOTIFYICONDATAA data = tray_record(window_, icon_);
  // Remembers the result so that remove_tray_icon deletes only an icon that was added. The window
  // is hidden either way.
  tray_added_ = Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
  ShowWindow(window_, SW_HIDE);
}

void MainForm::remove_tray_icon() {
  if (!window_ || !tray_added_) return;
  NOTIFYICONDATAA data = tray_record(window_, icon_);
  Shell_NotifyIconA(NIM_DELETE, &data);
  tray_added_ = false;
}

void MainForm::destroy() {
  // Sends WM_DESTROY before it returns, so form_proc runs on_form_destroy inside this call.
  if (window_) DestroyWindow(window_);
}

// The message box runs its own message loop, so timers keep reaching form_proc until it is
// answered.
void MainForm::report_error(const std::string& message) {
  MessageBoxA(window_, message.c_str(), kFormTitle, MB_OK | MB_ICONERROR);
}

bool MainForm::ask_yes_no(const std::string& question) {
  return MessageBoxW(window_, from_utf8(question).c_str(), L"Lexitip Server",
                     MB_YESNO | MB_ICONWARNING) == IDYES;
}

}  // namespace lxserver::win32
