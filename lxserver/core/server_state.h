// LxServer's program-wide state; the window procedure and timers reach it
// through server_state(), core code receives it as an argument.
#pragma once

namespace lxserver {

struct ServerState {
  // The lookup cycle adds its state here as it arrives.
};

ServerState& server_state();

}  // namespace lxserver
