/*
 * Drives the lookup cycle: timers, hot keys and window messages arrive at the on_* handlers, which
 * call the working functions below. A watch tick first checks for a close request, then looks up
 * what lies under the pointer; a hot key looks up the foreground window or brings the last
 * answering window forward. Text that is found goes to the hub. ServerState carries everything
 * between calls: modal holds back timer and hot-key work while a box is up, and the last_* fields
 * decide whether a new lookup is due.
 */
#include "lookup/cycle.h"

#include <exception>
#include <optional>
#include <utility>

#include "lookup/lookup_text.h"

namespace lxserver {
namespace {

// Marks a message box as open for the life of the scope. Restoring the former value instead of
// false keeps the flag set when an inner box closes before an outer one.
class ModalScope {
 public:
  explicit ModalScope(ServerState& state) : state_(state), was_(state.modal) { state.modal = true; }
  ~ModalScope() { state_.modal = was_; }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  ServerState& state_;
  bool was_;
};

// Showing the box may itself throw. That is swallowed, because an exception leaving a noexcept
// function would end the program.
void report(ServerState& state, Form& form, const std::string& message) noexcept {
  try {
    ModalScope scope(state);
    form.report_error(message);
  } catch (...) {
  }
}

// Runs one handler; what it throws is reported, as the application's
// default error report would.
template <class Fn>
void guarded(ServerState& state, Form& form, Fn&& fn) noexcept {
  try {
    std::forward<Fn>(fn)();
  } catch (const std::exception& e) {
    report(state, form, e.what());
  } catch (...) {
    report(state, form, "Unexpected failure");
  }
}

void post(ServerState& state, const std::string& text) {
  if (state.hub) state.hub->post_info(text);
}

void close_main_form(ServerState& state, Ports& ports) {
  if (can_close_now(state, ports)) ports.form.destroy();
}

}  // namespace

void on_form_create(ServerState& state, Ports& ports) {
  state.add_mouse_pos = true;
  state.add_message = true;
  state.tray_pending = true;
  // Started before the guarded steps, so the timer runs even when one of them fails.
  ports.form.set_watch_timer(true);
  guarded(state, ports.form, [&] {
    // The hub is stored before it is registered, so a failed registration still leaves state.hub
    // set. A failure in add_plugins leaves the hub registered but the keyboard unhooked.
    state.hub = ports.system.create_hub();
    state.hub->register_active();
    if (std::int32_t failure = ports.dll.add_plugins())
      throw ServerError(ports.system.describe_failure(failure));
    ports.dll.hook_keyboard();
    state.hot_key_looks_up = true;
    state.last_window = 0;
    if (auto link = ports.system.read_about_link()) state.about_link = *link;
  });
}

void on_form_destroy(ServerState& state, Ports& ports) {
  ports.dll.unhook_keyboard();
  ports.form.remove_tray_icon();
  ports.dll.remove_plugins();
}

void on_watch_timer(ServerState& state, Ports& ports) {
  // The message loop runs on while a box is up, so ticks still arrive; without this check they
  // would start lookups or a second question behind it.
  if (state.modal) return;
  guarded(state, ports.form, [&] { watch_tick(state, ports); });
}

bool on_hot_key_timer(ServerState& state, Ports& ports) {
  if (state.modal) return false;
  guarded(state, ports.form, [&] { run_hot_key_action(state, ports); });
  return true;
}

void on_hot_key(ServerState& state, Ports& ports) {
  if (state.modal) return;
  guarded(state, ports.form, [&] { run_hot_key_action(state, ports); });
}

bool on_copy_data(std::uint32_t id) { return id == kHotKeyNotification; }

void on_close(ServerState& state, Ports& ports) {
  guarded(state, ports.form, [&] { close_main_form(state, ports); });
}

bool on_query_end_session(ServerState& state, Ports& ports) {
  release_hub(state, ports);
  return true;
}

void watch_tick(ServerState& state, Ports& ports) {
  if (!state.hub) return;
  // Checked before the lookup, since closing releases the hub. The tick also ends here when the
  // user declines to close.
  if (state.hub->close_requested()) {
    close_main_form(state, ports);
    return;
  }
  do_lookup(state, ports, watch_kind(state.last_kind, ports.desktop.ctrl_down()));
  if (state.tray_pending) {
    // Cleared before the call, so a failing add_tray_icon is not repeated on each tick. If the
    // lookup above throws, the flag stays set for a later tick.
    state.tray_pending = false;
    ports.form.add_tray_icon();
  }
}

// Ctrl next to a hot key stays in the hot-key kinds for one step: last kind 4 with Ctrl gives 5,
// and 5 without Ctrl gives 4. Otherwise the mouse kinds return: 4 without Ctrl gives 1, and 5 with
// Ctrl gives 2.
std::int32_t watch_kind(std::int32_t last_kind, bool ctrl_down) {
  if (ctrl_down) return last_kind == kHotKey ? kHotKeyCtrl : kMouseMoveCtrl;
  return last_kind == kHotKeyCtrl ? kHotKey : kMouseMove;
}

void do_lookup(ServerState& state, Ports& ports, std::int32_t kind) {
  if (is_mouse_kind(kind)) {
    const Point now = ports.desktop.cursor_pos();
    const Point at = state.prev_pos;
    // The pointer has rested when two ticks in a row see the same place. After a tick at (10, 10),
    // three ticks at (50, 50) give one lookup, on the second of them; the third finds that place
    // in last_lookup_pos.
    const bool rested = now == at && at != state.last_lookup_pos;
    // Pressing or releasing Ctrl looks up again without a new resting place, but only from a mouse
    // kind. After a hot key the pointer must first rest somewhere new.
    const bool modifier_changed = state.last_kind < kHotKey && kind != state.last_kind;
    std::optional<std::string> text;
    if (rested || modifier_changed) {
      const WindowId window = ports.desktop.window_from_point(at);
      const bool changed = kind != state.last_kind;
      if (ports.dll.handle_app(window, kind, at.x, at.y, changed)) {
        state.last_window = window;
        text = lookup_text(ports.dll.info(), kind,
                           state.add_mouse_pos ? std::optional<Point>(at) : std::nullopt,
                           state.add_message);
      }
      // Recorded even when no plug-in answered, so a resting pointer is not asked about again on
      // every tick.
      state.last_lookup_pos = at;
      state.last_kind = kind;
    }
    state.prev_pos = now;
    // Posted last, so a failing hub leaves the cycle's state consistent.
    if (text) post(state, *text);
  } else if (is_hot_key_kind(kind)) {
    const WindowId window = ports.desktop.foreground_window();
    // A hot-key lookup concerns the whole foreground window, so the position is 0, 0 and the kind
    // is passed as changed each time.
    const bool answered = ports.dll.handle_app(window, kind, 0, 0, true);
    state.last_kind = kind;
    if (answered) {
      state.last_window = window;
      post(state, lookup_text(ports.dll.info(), kind, std::nullopt, state.add_message));
    }
  }
}

void run_hot_key_action(ServerState& state, Ports& ports) {
  const bool looks_up = state.hot_key_looks_up;
  // Flipped before the work, so the alternation goes on even if the lookup throws. If the first
  // press looked up window A and got an answer, the second press, made from window B, brings A's
  // top-level window forward; made from A, it looks up again.
  state.hot_key_looks_up = !looks_up;
  // A window that has gone since counts as no window: look up instead.
  const WindowId top = state.last_window ? ports.desktop.top_level_of(state.last_window) : 0;
  if (looks_up || top == 0 || top == ports.desktop.foreground_window()) {
    do_lookup(state, ports, kHotKey);
  } else {
    ports.desktop.bring_to_foreground(top);
  }
}

// A second call returns at once. The timer stops first, and revoke must come before reset because
// it needs the hub object to withdraw the registration.
void release_hub(ServerState& state, Ports& ports) {
  if (!state.hub) return;
  ports.form.set_watch_timer(false);
  state.hub->revoke();
  state.hub.reset();
}

std::string close_question(const ServerState& state, std::int32_t clients) {
  if (clients == 1) return state.texts->single_book;
  std::string text = state.texts->many_books;
  // A text such as "Close %1 books?" with 3 clients becomes "Close 3 books?". Only the first %1 is
  // replaced, and a text without one is returned unchanged.
  const std::size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(clients));
  return text;
}

bool can_close_now(ServerState& state, Ports& ports) {
  if (!state.hub) return false;
  const std::int32_t clients = state.hub->client_count();
  // Without clients the form may close unasked. A true result means the hub has already been
  // released, so the caller is expected to go on and close.
  bool allow = clients <= 0;
  if (!allow) {
    ModalScope scope(state);
    allow = ports.form.ask_yes_no(close_question(state, clients));
  }
  if (allow) release_hub(state, ports);
  return allow;
}

}  // namespace lxserver
