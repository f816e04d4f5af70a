#include <windows.h>

#include "server_state.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  lxserver::server_state();
  return 0;
}
