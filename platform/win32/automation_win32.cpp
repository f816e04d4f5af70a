/*
 * Finds or starts an OLE Automation object by its ProgID and hands it back in a VARIANT. The name
 * is widened, resolved to a CLSID and passed to object_of; a failure becomes readable text
 * instead.
 */
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstdio>
#include <vector>

#include "platform/automation.h"

namespace platform {
namespace {

std::string failure_text(HRESULT hr) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  // With ALLOCATE_BUFFER the system allocates the text, so it is copied here and then released
  // with LocalFree. It stays null if the code has no message.
  std::string s(text ? text : "", text ? n : 0);
  if (text) LocalFree(text);
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  if (s.empty()) {
    char code[40];
    std::snprintf(code, sizeof code, "OLE error %08lX", static_cast<unsigned long>(hr));
    s = code;
  }
  return s;
}

// Running means attaching to an instance registered as active; otherwise a new one is requested.
// On success the caller owns one reference.
HRESULT object_of(const CLSID& clsid, bool running, IDispatch** out) {
  if (!running) return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(out));
  IUnknown* unknown = nullptr;
  HRESULT hr = GetActiveObject(clsid, nullptr, &unknown);
  if (FAILED(hr)) return hr;
  hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
  unknown->Release();
  return hr;
}

}  // namespace

bool automation_object(const std::string& prog_id, bool running, VARIANT& out, std::string& message) {
  // Length -1 includes the terminator in n, so the buffer ends in a null. If conversion fails, one
  // null remains as an empty name.
  const int n = MultiByteToWideChar(CP_ACP, 0, prog_id.c_str(), -1, nullptr, 0);
  std::vector<wchar_t> wide(n > 0 ? static_cast<std::size_t>(n) : 1u, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, prog_id.c_str(), -1, wide.data(), n);
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(wide.data(), &clsid);
  IDispatch* dispatch = nullptr;
  if (SUCCEEDED(hr)) {
    hr = object_of(clsid, running, &dispatch);
    // A thread without COM gets an apartment of its own, kept until it ends
    // (the objects it holds live in it).
    if (hr == CO_E_NOTINITIALIZED && SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
      hr = object_of(clsid, running, &dispatch);
  }
  if (FAILED(hr) || !dispatch) {
    message = failure_text(FAILED(hr) ? hr : E_NOINTERFACE);
    return false;
  }
  // Cleared only after success, so a failure leaves the caller's value alone. The reference in
  // dispatch passes to out without an AddRef.
  VariantClear(&out);
  out.vt = VT_DISPATCH;
  out.pdispVal = dispatch;
  return true;
}

}  // namespace platform
