// The test doubles' identities and the registry through which tests drive
// them (they run inside LxServer.exe, so the registry is the shared place):
//
//   HKCU\Software\LxDoubles\Hub        CloseRequested, ClientCount (DWORD; a
//                                      missing ClientCount counts registered
//                                      clients), FailPostInfo, FailClientCount,
//                                      FailCloseRequested (DWORD), PostCount
//                                      and Posts\<nnnnnn> (every PostInfo text)
//   HKCU\Software\LxDoubles\PlugIns\<prog id>
//                                      Match (answer when the window title
//                                      contains it; "*": any window), Mode
//                                      ("answer", "raise", "notbool",
//                                      "emptyword"), optional Ident1, Word,
//                                      Ident3, Info; written back: Calls,
//                                      LastCall
//
// An answering plug-in gives Ident1 = its prog id, Word = the window title,
// Ident3 = "" and Info = "<prog id>:<word> kind=<k> at <x>,<y>", unless the
// settings name other texts.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace lxdoubles {

constexpr char kHubProgId[] = "LxSup.LxComm";
// {D0B11B82-0DED-4931-AEFC-DF6EAFD429EA}
constexpr CLSID kHubClsid = {
    0xD0B11B82, 0x0DED, 0x4931, {0xAE, 0xFC, 0xDF, 0x6E, 0xAF, 0xD4, 0x29, 0xEA}};

struct PlugInClass {
  const char* prog_id;
  CLSID clsid;
};

constexpr char kPlugInA[] = "LxDoubles.PlugInA";
constexpr char kPlugInB[] = "LxDoubles.PlugInB";
constexpr char kPlugInC[] = "LxDoubles.PlugInC";
constexpr char kDefaultPlugIn[] = "Lx_Default.Lx_Default";

inline const PlugInClass kPlugIns[] = {
    {kPlugInA, {0x6C1F0A01, 0x3B7E, 0x4F2A, {0x9D, 0x11, 0x52, 0x0A, 0x7C, 0x44, 0x10, 0xA1}}},
    {kPlugInB, {0x6C1F0A02, 0x3B7E, 0x4F2A, {0x9D, 0x11, 0x52, 0x0A, 0x7C, 0x44, 0x10, 0xA2}}},
    {kPlugInC, {0x6C1F0A03, 0x3B7E, 0x4F2A, {0x9D, 0x11, 0x52, 0x0A, 0x7C, 0x44, 0x10, 0xA3}}},
    {kDefaultPlugIn,
     {0x6C1F0A0D, 0x3B7E, 0x4F2A, {0x9D, 0x11, 0x52, 0x0A, 0x7C, 0x44, 0x10, 0xAD}}},
};

constexpr char kRoot[] = "Software\\LxDoubles";
constexpr char kHubKey[] = "Software\\LxDoubles\\Hub";
constexpr char kPostsKey[] = "Software\\LxDoubles\\Hub\\Posts";
constexpr char kServerPlugInsKey[] = "Software\\Norvale\\Lexitip\\PlugIns";

inline std::string plugin_key(const std::string& prog_id) {
  return std::string(kRoot) + "\\PlugIns\\" + prog_id;
}

inline std::string guid_text(const GUID& g) {
  char buffer[64];
  wsprintfA(buffer, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
            static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
            g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buffer;
}

// --- registry helpers (HKEY_CURRENT_USER unless a root is given)

inline bool write_sz(HKEY root, const std::string& path, const char* name,
                     const std::string& value) {
  HKEY key;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

inline bool write_wsz(HKEY root, const std::string& path, const wchar_t* name,
                      const std::wstring& value) {
  HKEY key;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

inline bool write_dword(HKEY root, const std::string& path, const char* name, DWORD value) {
  HKEY key;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG rc = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                           sizeof value);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

inline bool read_dword(HKEY root, const std::string& path, const char* name, DWORD* value) {
  DWORD data = 0, size = sizeof data, type = 0;
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_DWORD) return false;
  *value = data;
  return true;
}

inline DWORD dword_or(HKEY root, const std::string& path, const char* name, DWORD fallback) {
  DWORD v = 0;
  return read_dword(root, path, name, &v) ? v : fallback;
}

inline bool read_wsz(HKEY root, const std::string& path, const wchar_t* name,
                     std::wstring* value) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  LONG rc = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
  std::wstring data;
  if (rc == ERROR_SUCCESS && type == REG_SZ) {
    data.resize(size / sizeof(wchar_t) + 1);
    rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size);
  }
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
  data.resize(size / sizeof(wchar_t));
  while (!data.empty() && data.back() == L'\0') data.pop_back();
  *value = data;
  return true;
}

inline void delete_tree(HKEY root, const std::string& path) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return;
  for (;;) {
    char name[256];
    DWORD length = sizeof name;
    if (RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    const std::string child = path + "\\" + name;
    delete_tree(root, child);
    // A child that cannot be removed would loop forever.
    HKEY probe;
    if (RegOpenKeyExA(root, child.c_str(), 0, KEY_READ, &probe) == ERROR_SUCCESS) {
      RegCloseKey(probe);
      break;
    }
  }
  RegCloseKey(key);
  RegDeleteKeyA(root, path.c_str());
}

// --- what tests use

// Registers the hub and every plug-in double as in-process servers in `dll`.
inline bool register_classes(const std::string& dll) {
  bool ok = true;
  auto add = [&](const char* prog_id, const CLSID& clsid) {
    const std::string id = guid_text(clsid);
    const std::string clsid_key = "CLSID\\" + id;
    ok &= write_sz(HKEY_CLASSES_ROOT, clsid_key, nullptr, prog_id);
    ok &= write_sz(HKEY_CLASSES_ROOT, clsid_key + "\\InprocServer32", nullptr, dll);
    ok &= write_sz(HKEY_CLASSES_ROOT, clsid_key + "\\InprocServer32", "ThreadingModel",
                   "Apartment");
    ok &= write_sz(HKEY_CLASSES_ROOT, clsid_key + "\\ProgID", nullptr, prog_id);
    ok &= write_sz(HKEY_CLASSES_ROOT, prog_id, nullptr, prog_id);
    ok &= write_sz(HKEY_CLASSES_ROOT, std::string(prog_id) + "\\CLSID", nullptr, id);
  };
  add(kHubProgId, kHubClsid);
  for (const PlugInClass& c : kPlugIns) add(c.prog_id, c.clsid);
  return ok;
}

inline void unregister_class(const char* prog_id, const CLSID& clsid) {
  delete_tree(HKEY_CLASSES_ROOT, "CLSID\\" + guid_text(clsid));
  delete_tree(HKEY_CLASSES_ROOT, prog_id);
}

// Forgets every setting and recording of the doubles.
inline void reset() { delete_tree(HKEY_CURRENT_USER, kRoot); }

inline void set_hub(const char* name, DWORD value) {
  write_dword(HKEY_CURRENT_USER, kHubKey, name, value);
}

// The hub's ClientCount, late-bound, as a book reaches it; -1 when it
// cannot be read.
inline long hub_clients(IDispatch* hub) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"ClientCount")};
  if (FAILED(hub->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) return -1;
  VARIANT answer;
  VariantInit(&answer);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  hub->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, &answer, nullptr, nullptr);
  const long n = answer.vt == VT_I4 ? answer.lVal : -1;
  VariantClear(&answer);
  return n;
}

// The same of the active hub (in this process or another); -1 when none
// is active. COM must be initialised on the calling thread.
inline long active_hub_clients() {
  IUnknown* unknown = nullptr;
  if (FAILED(GetActiveObject(kHubClsid, nullptr, &unknown))) return -1;
  IDispatch* hub = nullptr;
  unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&hub));
  unknown->Release();
  if (!hub) return -1;
  const long n = hub_clients(hub);
  hub->Release();
  return n;
}

inline std::vector<std::wstring> hub_posts() {
  std::vector<std::wstring> posts;
  const DWORD count = dword_or(HKEY_CURRENT_USER, kHubKey, "PostCount", 0);
  for (DWORD i = 1; i <= count; ++i) {
    wchar_t name[16];
    wsprintfW(name, L"%06lu", static_cast<unsigned long>(i));
    std::wstring text;
    read_wsz(HKEY_CURRENT_USER, kPostsKey, name, &text);
    posts.push_back(text);
  }
  return posts;
}

inline void configure_plugin(const std::string& prog_id, const std::string& match,
                             const std::string& mode = "answer") {
  write_sz(HKEY_CURRENT_USER, plugin_key(prog_id), "Match", match);
  write_sz(HKEY_CURRENT_USER, plugin_key(prog_id), "Mode", mode);
}

inline void set_plugin_text(const std::string& prog_id, const char* name,
                            const std::string& value) {
  write_sz(HKEY_CURRENT_USER, plugin_key(prog_id), name, value);
}

inline DWORD plugin_calls(const std::string& prog_id) {
  return dword_or(HKEY_CURRENT_USER, plugin_key(prog_id), "Calls", 0);
}

inline std::wstring plugin_last_call(const std::string& prog_id) {
  std::wstring text;
  read_wsz(HKEY_CURRENT_USER, plugin_key(prog_id), L"LastCall", &text);
  return text;
}

// The server's plug-in list, in this order (value names sort the same way
// as they were written, so any enumeration order agrees).
inline void list_plugins(const std::vector<std::string>& prog_ids) {
  delete_tree(HKEY_LOCAL_MACHINE, kServerPlugInsKey);
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kServerPlugInsKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                      &key, nullptr) == ERROR_SUCCESS)
    RegCloseKey(key);
  int n = 0;
  for (const std::string& id : prog_ids) {
    char name[16];
    wsprintfA(name, "%02d", ++n);
    write_sz(HKEY_LOCAL_MACHINE, kServerPlugInsKey, name, id);
  }
}

inline void unlist_plugins() { delete_tree(HKEY_LOCAL_MACHINE, kServerPlugInsKey); }

}  // namespace lxdoubles
