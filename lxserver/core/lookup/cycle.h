// The server's lookup cycle: start-up of the form, the watch tick, the
// lookup itself, the hot-key action, releasing the hub and the close query.
// Handlers named on_* are what the window procedure calls: they never throw;
// a failure is reported to the user through the form and the timers go on.
#pragma once
#include <cstdint>
#include <string>

#include "lookup/ports.h"
#include "server_state.h"

namespace lxserver {

constexpr std::uint32_t kHotKeyNotification = 9999;  // copy-data identifier from the hook

// Start of the form: flags and watch timer, the hub (created and registered),
// the plug-ins, the keyboard hook, the about link. A failure is reported and
// skips the remaining steps; the form lives on.
void on_form_create(ServerState& state, Ports& ports);
void on_form_destroy(ServerState& state, Ports& ports);

void on_watch_timer(ServerState& state, Ports& ports);
// The hot-key timer fired; false when it must stay enabled and fire again
// (a box is up, so the action waits for it).
bool on_hot_key_timer(ServerState& state, Ports& ports);
void on_hot_key(ServerState& state, Ports& ports);  // WM_HOTKEY
// WM_COPYDATA: true when the hot-key timer is to be enabled.
bool on_copy_data(std::uint32_t id);
void on_close(ServerState& state, Ports& ports);  // a close request (WM_CLOSE)
// WM_QUERYENDSESSION: releases the hub; the session may always end.
bool on_query_end_session(ServerState& state, Ports& ports);

// The parts, which throw ServerError on a failing hub call.
void watch_tick(ServerState& state, Ports& ports);
std::int32_t watch_kind(std::int32_t last_kind, bool ctrl_down);
void do_lookup(ServerState& state, Ports& ports, std::int32_t kind);
void run_hot_key_action(ServerState& state, Ports& ports);
void release_hub(ServerState& state, Ports& ports);
bool can_close_now(ServerState& state, Ports& ports);
std::string close_question(const ServerState& state, std::int32_t clients);

}  // namespace lxserver
