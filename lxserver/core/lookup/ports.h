// What the server's lookup cycle needs from the world, as small interfaces:
// the desktop (pointer, keys, windows), LxServerDLL, the lookup hub, the
// system (hub creation, registry, error texts) and the form itself.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace lxserver {

using WindowId = std::uint32_t;  // 32-bit window handle as HandleApp takes it; 0 = none

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
  friend bool operator!=(Point a, Point b) { return !(a == b); }
};

// A failure the user is told about (the message is shown as it is).
class ServerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual Point cursor_pos() = 0;
  virtual bool ctrl_down() = 0;  // asynchronous key state, this moment
  virtual WindowId window_from_point(Point p) = 0;
  virtual WindowId foreground_window() = 0;
  // End of the parent chain; 0 when the window no longer exists.
  virtual WindowId top_level_of(WindowId window) = 0;
  virtual void bring_to_foreground(WindowId window) = 0;
};

// The six LxServerDLL exports the server uses.
class HookLibrary {
 public:
  virtual ~HookLibrary() = default;
  virtual std::int32_t add_plugins() = 0;  // 0, or the failure code of the default plug-in
  virtual void remove_plugins() = 0;
  virtual void hook_keyboard() = 0;
  virtual void unhook_keyboard() = 0;
  virtual bool handle_app(WindowId window, std::int32_t kind, std::int32_t x, std::int32_t y,
                          bool changed) = 0;
  virtual std::string info() = 0;
};

// The lookup hub; every call but revoke throws ServerError on failure.
class Hub {
 public:
  virtual ~Hub() = default;
  virtual void register_active() = 0;  // as the active object of its class
  virtual void post_info(const std::string& text) = 0;  // 8-bit text, widened on the way
  virtual std::int32_t client_count() = 0;
  virtual bool close_requested() = 0;
  virtual void revoke() noexcept = 0;  // withdraws the registration, if any
};

class System {
 public:
  virtual ~System() = default;
  virtual std::unique_ptr<Hub> create_hub() = 0;  // throws ServerError
  // "AboutWWW" of the server's registry key; nullopt when the key cannot be opened.
  virtual std::optional<std::string> read_about_link() = 0;
  virtual std::string describe_failure(std::int32_t code) = 0;
  // Asks the shell to open a document or web address; false when it cannot.
  virtual bool open_document(const std::string& link) = 0;
};

// The server's main form as the cycle drives it.
class Form {
 public:
  virtual ~Form() = default;
  virtual void set_watch_timer(bool enabled) = 0;
  // The interval of the watch timer from now on; a stopped timer stays stopped.
  virtual void set_watch_interval(std::uint32_t ms) = 0;
  virtual void add_tray_icon() = 0;  // and hide the form
  virtual void remove_tray_icon() = 0;
  virtual void destroy() = 0;  // the form closes; the program ends
  // Modal boxes: the message loop keeps running while they are up.
  virtual void report_error(const std::string& message) = 0;  // system code page
  virtual bool ask_yes_no(const std::string& question) = 0;   // UTF-8, a localised text
};

struct Ports {
  Desktop& desktop;
  HookLibrary& dll;
  System& system;
  Form& form;
};

}  // namespace lxserver
