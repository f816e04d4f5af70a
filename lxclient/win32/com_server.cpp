// LxClient's in-process COM server entry points: the class object of
// LxZentro, unloading, and registration of the class and the type library.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <olectl.h>

#include <string>

#include "library.h"
#include "lx_zentro.h"

using lxclient::library;

namespace {

// Writes a GUID in the braced form the registry uses: kLibId gives
// {5AA75E06-ED22-4AEF-AB42-0C16961CB940}. These 38 characters and the terminator fit the buffer.
std::string guid_text(const GUID& g) {
  char buffer[64];
  wsprintfA(buffer, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned long>(g.Data1),
            g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
            g.Data4[7]);
  return buffer;
}

// Opens the key under HKEY_CLASSES_ROOT, creating it if absent, and writes one string value. A
// null name sets the key's default value.
bool set_value(const std::string& path, const char* name, const std::string& value) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  // REG_SZ data is stored with its terminator, hence size() + 1 bytes.
  const LONG rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

// Deletes children before their parent, because RegDeleteKeyA refuses a key that still has
// subkeys. A key that cannot be opened, such as one already absent, is passed over.
void delete_tree(HKEY root, const std::string& path) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return;
  char name[256];
  for (;;) {
    DWORD length = sizeof name;
    // Index 0 is read each time: deleting a child moves the next one into its place, so counting
    // up would skip some.
    if (RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::string child = path + "\\" + name;
    delete_tree(root, child);
    HKEY probe;  // a child that stays would loop forever
    if (RegOpenKeyExA(root, child.c_str(), 0, KEY_READ, &probe) == ERROR_SUCCESS) {
      RegCloseKey(probe);
      break;
    }
  }
  RegCloseKey(key);
  RegDeleteKeyA(root, path.c_str());
}

std::wstring module_path() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(library().module), path, MAX_PATH);
  // A result of MAX_PATH means the path was cut off, so it counts as a failure and gives an empty
  // string.
  return n && n < MAX_PATH ? std::wstring(path, n) : std::wstring();
}

std::string module_path_ansi() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(static_cast<HMODULE>(library().module), path, MAX_PATH);
  return n && n < MAX_PATH ? std::string(path, n) : std::string();
}

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(clsid, lxclient::kClsidLxZentro)) return CLASS_E_CLASSNOTAVAILABLE;
  IClassFactory* factory = lxclient::create_lx_zentro_factory();
  if (!factory) return E_OUTOFMEMORY;
  // The factory starts with one reference. QueryInterface adds the caller's and Release drops the
  // local one, so a refused iid destroys the factory here.
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

// COM may unload the library only on S_OK, so live objects or server locks answer S_FALSE.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return lxclient::com_server_in_use() ? S_FALSE : S_OK; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  const std::wstring path = module_path();
  const std::string ansi = module_path_ansi();
  if (path.empty() || ansi.empty()) return SELFREG_E_CLASS;
  ITypeLib* lib = nullptr;
  // REGKIND_NONE loads the type library without registering it. RegisterTypeLib does that as its
  // own step, and its failure is returned before any class key is written.
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &lib);
  if (FAILED(hr)) return hr;
  hr = RegisterTypeLib(lib, const_cast<LPOLESTR>(path.c_str()), nullptr);
  lib->Release();
  if (FAILED(hr)) return hr;
  const std::string clsid = guid_text(lxclient::kClsidLxZentro);
  const std::string key = "CLSID\\" + clsid;
  const std::string prog = lxclient::kProgId;
  bool ok = set_value(key, nullptr, "LxClient Object");
  // With &= a failed value does not stop the later ones, yet a single failure still makes the
  // result SELFREG_E_CLASS.
  ok &= set_value(key + "\\InprocServer32", nullptr, ansi);
  ok &= set_value(key + "\\InprocServer32", "ThreadingModel", "Apartment");
  ok &= set_value(key + "\\ProgID", nullptr, prog);
  ok &= set_value(key + "\\TypeLib", nullptr, guid_text(lxclient::kLibId));
  ok &= set_value(key + "\\Version", nullptr, "1.0");
  ok &= set_value(prog, nullptr, "LxClient Object");
  ok &= set_value(prog + "\\CLSID", nullptr, clsid);
  return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  delete_tree(HKEY_CLASSES_ROOT, "CLSID\\" + guid_text(lxclient::kClsidLxZentro));
  delete_tree(HKEY_CLASSES_ROOT, lxclient::kProgId);
  // The system kind follows the pointer size, so a 64-bit build removes the 64-bit entry and a
  // 32-bit build its own.
  const HRESULT hr = UnRegisterTypeLib(lxclient::kLibId, 1, 0, 1033, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
  (void)hr;  // absent already: nothing left to remove
  return S_OK;
}
