// The lookup cycle's ports on the real system.
#pragma once
#include <windows.h>
#include <objbase.h>

#include <string>

#include "lookup/ports.h"
#include "settings/intervals.h"

namespace lxserver::win32 {

constexpr char kFormClass[] = "TfrmLexitipServer";
constexpr char kFormTitle[] = "Lexitip Server";
constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT_PTR kHotKeyTimer = 2;
// The tray icon's callback message; the same number as WM_MOUSEMOVE, whose
// client coordinates on this small form never reach the tray codes.
constexpr UINT kTrayCallback = 0x0200;
constexpr UINT kTrayIconId = 1;

inline WindowId window_id(HWND window) {
  return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(window));
}
inline HWND window_handle(WindowId window) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

// The system's text for a failure code, as the default error report shows it.
std::string failure_text(HRESULT hr);

// True when a hub is already registered as the active object (another server
// serves); `keep` then holds it until the program ends.
bool hub_already_active(IUnknown** keep);

class SystemDesktop final : public Desktop {
 public:
  Point cursor_pos() override;
  bool ctrl_down() override;
  WindowId window_from_point(Point p) override;
  WindowId foreground_window() override;
  WindowId top_level_of(WindowId window) override;
  void bring_to_foreground(WindowId window) override;

 private:
  Point last_{};
};

class ServerDll final : public HookLibrary {
 public:
  std::int32_t add_plugins() override;
  void remove_plugins() override;
  void hook_keyboard() override;
  void unhook_keyboard() override;
  bool handle_app(WindowId window, std::int32_t kind, std::int32_t x, std::int32_t y,
                  bool changed) override;
  std::string info() override;
};

class ComSystem final : public System {
 public:
  std::unique_ptr<Hub> create_hub() override;
  std::optional<std::string> read_about_link() override;
  std::string describe_failure(std::int32_t code) override;
  bool open_document(const std::string& link) override;
  void set_parent(HWND window) { parent_ = window; }

 private:
  HWND parent_ = nullptr;
};

class MainForm final : public Form {
 public:
  void attach(HWND window, HICON icon) {
    window_ = window;
    icon_ = icon;
  }
  void set_watch_timer(bool enabled) override;
  void set_watch_interval(std::uint32_t ms) override;
  void add_tray_icon() override;
  void remove_tray_icon() override;
  void destroy() override;
  void report_error(const std::string& message) override;
  bool ask_yes_no(const std::string& question) override;

 private:
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  bool tray_added_ = false;
  UINT watch_interval_ = kStartWatchInterval;
  bool watching_ = false;
};

}  // namespace lxserver::win32
