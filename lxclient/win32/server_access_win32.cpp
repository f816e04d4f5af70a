/*
 * Reaches the hub, the server window, the registry and the shell through Win32 and late-bound COM
 * calls. Hub calls go through call_active, which finds the running object, looks up the method by
 * name and invokes it. register_client turns the hub's answer into a client number, and
 * unregister_client passes such a number back.
 */
#include "server_access_win32.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>

#include <vector>

namespace lxclient {

HRESULT call_active(const wchar_t* prog_id, const wchar_t* name, VARIANT* args, UINT count, VARIANT* result) {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(prog_id, &clsid);
  if (FAILED(hr)) return hr;
  IUnknown* unknown = nullptr;
  // GetActiveObject finds only an object already registered as running; it does not start the
  // server.
  hr = GetActiveObject(clsid, nullptr, &unknown);
  if (FAILED(hr)) return hr;
  IDispatch* object = nullptr;
  hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object));
  unknown->Release();
  if (FAILED(hr)) return hr;
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (SUCCEEDED(hr)) {
    // Invoke takes the arguments last first.
    std::vector<VARIANT> reversed(args, args + count);
    // For a call f(a, b), reversed still holds {a, b} and backwards holds {b, a}. The copies are
    // bitwise, so strings and pointers inside still belong to the caller and are not cleared here.
    std::vector<VARIANT> backwards(reversed.rbegin(), reversed.rend());
    DISPPARAMS params{backwards.empty() ? nullptr : backwards.data(), nullptr, count, 0};
    VARIANT answer;
    VariantInit(&answer);
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &answer, nullptr, nullptr);
    // On success the contents of answer pass to the caller, who must clear them; otherwise they
    // are cleared here. A failed call leaves *result untouched.
    if (SUCCEEDED(hr) && result)
      *result = answer;
    else
      VariantClear(&answer);
  }
  object->Release();
  return hr;
}

bool Win32ServerAccess::register_client(VARIANT& comm, std::int32_t& number) {
  VARIANT arg;
  VariantInit(&arg);
  // arg only points at comm, so it owns nothing and needs no VariantClear.
  arg.vt = VT_VARIANT | VT_BYREF;
  arg.pvarVal = &comm;
  VARIANT answer;
  VariantInit(&answer);
  if (FAILED(call_active(L"LxSup.LxComm", L"RegisterClient", &arg, 1, &answer))) return false;
  VARIANT n;
  VariantInit(&n);
  // The hub may answer in another type, so the value is converted to a 32-bit integer. On failure
  // number stays unchanged.
  const HRESULT hr = VariantChangeType(&n, &answer, 0, VT_I4);
  VariantClear(&answer);
  if (FAILED(hr)) return false;
  number = n.lVal;
  return true;
}

void Win32ServerAccess::unregister_client(std::int32_t number) {
  LONG n = number;
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_I4 | VT_BYREF;
  arg.plVal = &n;
  call_active(L"LxSup.LxComm", L"UnRegisterClient", &arg, 1, nullptr);
}

bool Win32ServerAccess::server_window_exists() {
  return FindWindowA("TfrmLexitipServer", "Lexitip Server") != nullptr;
}

std::string Win32ServerAccess::program_files_dir() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return std::string();
  char buffer[MAX_PATH + 1] = {};
  // One byte less than the buffer is offered, which leaves room for the terminator set below:
  // registry strings can be stored without one.
  DWORD size = MAX_PATH, type = 0;
  const LONG rc = RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string();
  buffer[size < sizeof buffer ? size : MAX_PATH] = 0;
  return buffer;
}

bool Win32ServerAccess::open(const std::string& path) {
  const HINSTANCE rc = ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecute signals success with a value above 32; lower values are error codes.
  return reinterpret_cast<INT_PTR>(rc) > 32;
}

void Win32ServerAccess::pause() {
  // A plain wait: pumping here would run the host's messages inside a
  // cast operation.
  Sleep(kStartPauseMs);
}

}  // namespace lxclient
