// Publishes the hub double (LxDoubles.dll, registered by the test) as the
// active "LxSup.LxComm" and serves calls until the event
// "LxClientHubStandInQuit" is set, at most 60 seconds.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include "lxdoubles_control.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (FAILED(CoInitialize(nullptr))) return 1;
  HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, "LxClientHubStandInQuit");
  IDispatch* hub = nullptr;
  DWORD cookie = 0;
  if (SUCCEEDED(CoCreateInstance(lxdoubles::kHubClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                 reinterpret_cast<void**>(&hub))))
    RegisterActiveObject(hub, lxdoubles::kHubClsid, ACTIVEOBJECT_STRONG, &cookie);
  const DWORD until = GetTickCount() + 60000;
  for (;;) {
    const DWORD now = GetTickCount();
    if (static_cast<LONG>(until - now) <= 0) break;
    if (MsgWaitForMultipleObjects(1, &quit, FALSE, until - now, QS_ALLINPUT) == WAIT_OBJECT_0) break;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  if (cookie) RevokeActiveObject(cookie, nullptr);
  if (hub) hub->Release();
  CloseHandle(quit);
  CoUninitialize();
  return 0;
}
