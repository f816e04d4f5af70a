// LxServer: the hidden server window, its timers and messages, and the
// one-server rule.
#include <windows.h>
#include <objbase.h>

#include "lookup/cycle.h"
#include "resource_ids.h"
#include "server_state.h"
#include "settings/settings_box.h"
#include "settings/server_texts.h"
#include "settings_form.h"
#include "win32_ports.h"

namespace {

using namespace lxserver;
using namespace lxserver::win32;

// The objects that live for the whole run. ports is built from the four objects above it, so it
// must stay declared after them.
struct Program {
  SystemDesktop desktop;
  ServerDll dll;
  ComSystem system;
  MainForm form;
  Ports ports{desktop, dll, system, form};
  SettingsForm settings;
};

// Built on the first call. WinMain makes that call after the check for a running server and before
// create_form, because form_proc uses the object for the messages sent during creation.
Program& program() {
  static Program p;
  return p;
}

// WMTrayNotify: a double click shows the form, the right button pops the
// menu up; anything else is ignored.
void on_tray_notify(SettingsForm& settings, LPARAM code) {
  if (code == WM_LBUTTONDBLCLK)
    settings.show();
  else if (code == WM_RBUTTONUP)
    settings.pop_up_menu();
}

// Serves both the controls and the tray menu. A menu choice arrives with code 0, which is also the
// value of BN_CLICKED, so one test lets the exit button and the exit item through.
void on_command(HWND window, WORD id, WORD code) {
  ServerState& state = server_state();
  Program& p = program();
  switch (id) {
    case IDC_INTERVAL:
      // Typed text leaves no item selected, which changes nothing.
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)
        on_interval_change(p.ports, p.settings.selected_interval());
      break;
    case IDC_OK:
      p.settings.hide();
      break;
    case IDC_CANCEL:
    case IDM_EXIT:
      if (code == BN_CLICKED) SendMessageA(window, WM_CLOSE, 0, 0);
      break;
    case IDC_IMAGE1:
      if (code == STN_CLICKED) on_about(state, p.ports);
      break;
    case IDM_ABOUT:
      on_about(state, p.ports);
      break;
    case IDM_SETTINGS:
      p.settings.show();
      break;
    default:
      break;
  }
}

LRESULT CALLBACK form_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  ServerState& state = server_state();
  Ports& ports = program().ports;
  switch (message) {
    case kTrayCallback:
      on_tray_notify(program().settings, lparam);
      return 0;
    case WM_COMMAND:
      on_command(window, LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(program().settings.static_colours(
          reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam)));
    case WM_SETCURSOR:
      // wparam is the window under the pointer; returning TRUE keeps the cursor set here from
      // being replaced by the default handling.
      if (program().settings.is_picture(reinterpret_cast<HWND>(wparam))) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
      }
      return DefWindowProcA(window, message, wparam, lparam);
    case WM_TIMER:
      if (wparam == kWatchTimer) {
        on_watch_timer(state, ports);
      } else if (wparam == kHotKeyTimer) {
        // A timer repeats until killed, so it is stopped before the handler runs; a false result
        // arms it again for another try.
        KillTimer(window, kHotKeyTimer);
        if (!on_hot_key_timer(state, ports)) SetTimer(window, kHotKeyTimer, 1, nullptr);
      }
      return 0;
    case WM_COPYDATA: {
      // Only enable the timer: the hooked application waits for this answer.
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (data && on_copy_data(static_cast<std::uint32_t>(data->dwData))) {
        // Setting a timer that already runs replaces it, so several messages before the next tick
        // lead to one tick.
        SetTimer(window, kHotKeyTimer, 1, nullptr);
        return 1;
      }
      return 0;
    }
    case WM_HOTKEY:
      on_hot_key(state, ports);
      return 0;
    case WM_QUERYENDSESSION:
      return on_query_end_session(state, ports) ? 1 : 0;
    case WM_CLOSE:
      // DefWindowProc would destroy the window here; leaving it out makes closing the decision of
      // on_close.
      on_close(state, ports);
      return 0;
    case WM_DESTROY:
      // Also reached when settings.create fails and WinMain destroys the form, before
      // on_form_create has run. In a normal run the quit message ends the loop in WinMain.
      on_form_destroy(state, ports);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

HWND create_form(HINSTANCE instance) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = form_proc;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(IDI_PROGRAM));
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kFormClass;
  if (!RegisterClassA(&wc)) return nullptr;
  // Single fixed border, system menu only, client area 203 x 171, centred.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT r = {0, 0, 203, 171};
  // Grows the client rectangle by caption and borders; left and top turn negative, hence the
  // subtractions below.
  AdjustWindowRect(&r, style, FALSE);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  return CreateWindowExA(0, kFormClass, kFormTitle, style, x, y, w, h, nullptr, nullptr, instance,
                         nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // S_FALSE, COM already initialised on this thread, counts as success and also needs its
  // CoUninitialize; a failure must not be balanced.
  const HRESULT com = CoInitialize(nullptr);

  IUnknown* running = nullptr;
  if (hub_already_active(&running)) {
    running->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
  }

  Program& p = program();
  ServerState& state = server_state();
  HWND form = create_form(instance);
  if (!form) {
    if (SUCCEEDED(com)) CoUninitialize();
    return 1;
  }
  // MainForm's timer and tray functions return at once while it has no window, so this has to
  // precede on_form_create.
  p.form.attach(form, reinterpret_cast<HICON>(GetClassLongPtrA(form, GCLP_HICON)));
  p.system.set_parent(form);
  if (!p.settings.create(form, instance)) {
    DestroyWindow(form);
    if (SUCCEEDED(com)) CoUninitialize();
    return 1;
  }
  on_form_create(state, p.ports);
  // The texts of the system's default language, once.
  state.texts = &texts_for_language(GetSystemDefaultLangID());
  p.settings.apply_texts(*state.texts);

  // Let the server's lookups bring windows to the front; restored at the end.
  DWORD saved_lock = 0;
  SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &saved_lock, 0);
  // For this action the pointer argument carries the number itself, so nullptr means 0 ms. The
  // flags write it to the user profile, where it outlasts the process until restored.
  SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr,
                        SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);

  MSG msg;
  // Ends on WM_QUIT (0) and on an error (-1) alike.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }

  SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                        reinterpret_cast<void*>(static_cast<std::uintptr_t>(saved_lock)),
                        SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  // Normally released by the close query already; never outlive COM.
  release_hub(state, p.ports);
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
