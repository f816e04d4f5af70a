/*
 * Builds the program's single ServerState on first use and shares it.
 */
#include "server_state.h"

namespace lxserver {

ServerState& server_state() {
  static ServerState instance;
  return instance;
}

}  // namespace lxserver
