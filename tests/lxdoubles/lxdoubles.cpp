// In-process COM server of test doubles: the lookup hub (LxSup.LxComm) and
// text-source plug-ins, driven and observed through the registry (see
// lxdoubles_control.h). Never shipped.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <atomic>
#include <string>
#include <vector>

#include "lx_comm.h"
#include "lxdoubles_control.h"

namespace {

// Counts the live hub and plug-in objects. DllCanUnloadNow reads it together with g_locks, which
// LockServer moves up and down.
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

// The text must be non-null and null-terminated. Each byte goes through unsigned char so that a
// high one is not sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
std::wstring widen(const char* text) {
  std::wstring out;
  while (*text) out += static_cast<wchar_t>(static_cast<unsigned char>(*text++));
  return out;
}

// The longest 32-bit value, -2147483648, takes 11 characters and a terminator, so 16 are enough.
std::wstring number(long value) {
  wchar_t buffer[16];
  wsprintfW(buffer, L"%ld", value);
  return buffer;
}

// Leaves the description in the calling thread's COM error object and returns E_FAIL, also when
// that object cannot be made. SetErrorInfo takes its own reference, so both local ones are
// released here.
HRESULT fail_with(const wchar_t* description) {
  ICreateErrorInfo* create = nullptr;
  if (SUCCEEDED(CreateErrorInfo(&create))) {
    create->SetDescription(const_cast<LPOLESTR>(description));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
      SetErrorInfo(0, info);
      info->Release();
    }
    create->Release();
  }
  return E_FAIL;
}

// Shared reference counting and type-info answers for the doubles; QueryInterface stays with the
// derived class. The count starts at 1, so whoever creates an object owns that reference and must
// release it. The virtual destructor lets Release delete the derived object through this base.
template <class Interface>
class Object : public Interface {
 public:
  Object() { ++g_objects; }
  virtual ~Object() { --g_objects; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because the object, and refs_ with it, may be gone by the
    // time it is returned.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  // Zero goes with E_NOTIMPL from GetTypeInfo: callers get no type information and have to use
  // GetIDsOfNames and Invoke.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

 private:
  std::atomic<ULONG> refs_{1};
};

// --- the hub

class HubDouble final : public Object<ILxComm> {
 public:
  ~HubDouble() override {
    for (IDispatch* client : clients_)
      if (client) client->Release();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, lxserver::kIidILxComm)) {
      *out = static_cast<ILxComm*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }

  HRESULT STDMETHODCALLTYPE Unused1() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unused2() override { return E_NOTIMPL; }

  // The number continues from the registry, not from this object, so it carries on when a new hub
  // is created: PostCount 41 stores the text under "000042" and then sets 42. The text is written
  // before the count, so a reader that goes by PostCount does not look for a text still to come. A
  // refusal returns before anything is recorded or broadcast.
  HRESULT STDMETHODCALLTYPE PostInfo(BSTR text) override {
    if (lxdoubles::dword_or(HKEY_CURRENT_USER, lxdoubles::kHubKey, "FailPostInfo", 0))
      return fail_with(L"Hub double refused PostInfo");
    const DWORD n = lxdoubles::dword_or(HKEY_CURRENT_USER, lxdoubles::kHubKey, "PostCount", 0) + 1;
    wchar_t name[16];
    wsprintfW(name, L"%06lu", static_cast<unsigned long>(n));
    lxdoubles::write_wsz(HKEY_CURRENT_USER, lxdoubles::kPostsKey, name,
                         std::wstring(text ? text : L"", SysStringLen(text)));
    lxdoubles::set_hub("PostCount", n);
    broadcast(text);
    return S_OK;
  }

  // A stored ClientCount wins even when it is 0, since the test is whether the value could be
  // read. With two clients registered, a stored 0 answers 0 and a missing value answers 2.
  HRESULT STDMETHODCALLTYPE get_ClientCount(LONG* count) override {
    if (!count) return E_POINTER;
    if (lxdoubles::dword_or(HKEY_CURRENT_USER, lxdoubles::kHubKey, "FailClientCount", 0))
      return fail_with(L"Hub double refused ClientCount");
    DWORD set = 0;
    *count = lxdoubles::read_dword(HKEY_CURRENT_USER, lxdoubles::kHubKey, "ClientCount", &set)
                 ? static_cast<LONG>(set)
                 : registered();
    return S_OK;
  }

  // The counter goes up before the refusal is checked, so refused calls are counted too.
  HRESULT STDMETHODCALLTYPE get_CloseRequested(VARIANT_BOOL* requested) override {
    if (!requested) return E_POINTER;
    // Counted, so a test can compare the server's watch rates.
    lxdoubles::set_hub("CloseRequestedCalls",
                       lxdoubles::dword_or(HKEY_CURRENT_USER, lxdoubles::kHubKey,
                                           "CloseRequestedCalls", 0) + 1);
    if (lxdoubles::dword_or(HKEY_CURRENT_USER, lxdoubles::kHubKey, "FailCloseRequested", 0))
      return fail_with(L"Hub double refused CloseRequested");
    *requested = lxdoubles::dword_or(HKEY_CURRENT_USER, lxdoubles::kHubKey, "CloseRequested", 0)
                     ? VARIANT_TRUE
                     : VARIANT_FALSE;
    return S_OK;
  }

  // Late-bound side, as books reach the hub.
  enum : DISPID { kRegister = 1, kUnregister, kPostInfo, kClientCount, kCloseRequested, kBroadCast };

  // Only names[0] is looked up, ignoring case. Further names would be argument names, which are
  // not supported: {"PostInfo", "x"} yields {3, DISPID_UNKNOWN} and DISP_E_UNKNOWNNAME.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    static const struct {
      const wchar_t* name;
      DISPID id;
    } table[] = {{L"RegisterClient", kRegister}, {L"UnRegisterClient", kUnregister},
                 {L"PostInfo", kPostInfo},       {L"ClientCount", kClientCount},
                 {L"CloseRequested", kCloseRequested}, {L"BroadCast", kBroadCast}};
    if (count == 0 || !names || !ids) return E_INVALIDARG;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      if (i == 0)
        for (const auto& e : table)
          if (lstrcmpiW(names[0], e.name) == 0) ids[0] = e.id;
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }

  // The call flags are ignored, so ClientCount and CloseRequested answer a property read and a
  // method call alike. EXCEPINFO is not filled; a refusal comes back as the getter's or PostInfo's
  // own HRESULT.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO*, UINT*) override {
    const UINT argc = params ? params->cArgs : 0;
    switch (id) {
      case kRegister: {
        if (argc != 1) return DISP_E_BADPARAMCOUNT;
        VARIANT client;
        VariantInit(&client);
        // VariantCopyInd follows a by-reference argument and takes a reference of its own, which
        // the list can then keep. A null object pointer can pass the conversion, hence the
        // separate check.
        HRESULT hr = VariantCopyInd(&client, &params->rgvarg[0]);
        if (SUCCEEDED(hr)) hr = VariantChangeType(&client, &client, 0, VT_DISPATCH);
        if (FAILED(hr) || !V_DISPATCH(&client)) {
          VariantClear(&client);
          return DISP_E_TYPEMISMATCH;
        }
        clients_.push_back(V_DISPATCH(&client));  // the reference moves into the list
        if (result) {
          VariantInit(result);
          V_VT(result) = VT_I4;
          // The size after the push is the client's number, counted from 1. Slots are never
          // erased, so a number is not reused and stays valid when other clients leave.
          V_I4(result) = static_cast<LONG>(clients_.size());
        }
        return S_OK;
      }
      case kUnregister: {
        if (argc != 1) return DISP_E_BADPARAMCOUNT;
        VARIANT n;
        VariantInit(&n);
        if (FAILED(VariantCopyInd(&n, &params->rgvarg[0])) ||
            FAILED(VariantChangeType(&n, &n, 0, VT_I4)))
          return DISP_E_TYPEMISMATCH;
        // Client number 3 lives at index 2. A number out of range or already unregistered is
        // ignored and still answers S_OK.
        const LONG i = V_I4(&n) - 1;
        if (i >= 0 && static_cast<std::size_t>(i) < clients_.size() && clients_[i]) {
          clients_[i]->Release();
          // Erasing the slot instead would shift the later clients and make their numbers wrong.
          clients_[i] = nullptr;
        }
        return S_OK;
      }
      case kPostInfo:
      case kBroadCast: {
        if (argc != 1) return DISP_E_BADPARAMCOUNT;
        VARIANT text;
        VariantInit(&text);
        if (FAILED(VariantCopyInd(&text, &params->rgvarg[0])) ||
            FAILED(VariantChangeType(&text, &text, 0, VT_BSTR)))
          return DISP_E_TYPEMISMATCH;
        // BroadCast only passes the text to the clients: it records no post, and FailPostInfo does
        // not affect it.
        HRESULT hr = id == kPostInfo ? PostInfo(V_BSTR(&text)) : (broadcast(V_BSTR(&text)), S_OK);
        VariantClear(&text);
        return hr;
      }
      case kClientCount: {
        LONG count = 0;
        HRESULT hr = get_ClientCount(&count);
        if (SUCCEEDED(hr) && result) {
          VariantInit(result);
          V_VT(result) = VT_I4;
          V_I4(result) = count;
        }
        return hr;
      }
      case kCloseRequested: {
        VARIANT_BOOL requested = VARIANT_FALSE;
        HRESULT hr = get_CloseRequested(&requested);
        if (SUCCEEDED(hr) && result) {
          VariantInit(result);
          V_VT(result) = VT_BOOL;
          V_BOOL(result) = requested;
        }
        return hr;
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  // Skips the emptied slots, so it can be lower than the last number handed out: three
  // registrations and one departure give 2.
  LONG registered() const {
    LONG n = 0;
    for (IDispatch* c : clients_)
      if (c) ++n;
    return n;
  }

  // Every registered client's Info (dispatch identifier 1) gets the text.
  void broadcast(BSTR text) {
    for (IDispatch* client : clients_) {
      if (!client) continue;
      VARIANT arg;
      VariantInit(&arg);
      V_VT(&arg) = VT_BSTR;
      // Each client gets its own copy, freed after its call. The call's result is ignored, so a
      // client that fails does not keep the text from the next ones.
      V_BSTR(&arg) = SysAllocStringLen(text, SysStringLen(text));
      DISPPARAMS params = {&arg, nullptr, 1, 0};
      client->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                     nullptr);
      VariantClear(&arg);
    }
  }

  // Index i holds client number i + 1, or null once it has unregistered. Each non-null entry owns
  // one reference, released on unregistering or in the destructor.
  std::vector<IDispatch*> clients_;
};

// --- the text-source plug-ins

class PlugInDouble final : public Object<IDispatch> {
 public:
  explicit PlugInDouble(const char* prog_id) : prog_id_(prog_id) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (count == 0 || !names || !ids) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (lstrcmpiW(names[0], L"HandleApp") != 0 || count != 1) return DISP_E_UNKNOWNNAME;
    ids[0] = 1;
    return S_OK;
  }

  // Takes four longs and four output variants, all by reference. The arguments are checked before
  // anything is recorded, so a malformed call leaves Calls and LastCall as they were.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* error, UINT*) override {
    if (id != 1) return DISP_E_MEMBERNOTFOUND;
    if (!params || params->cArgs != 8) return DISP_E_BADPARAMCOUNT;
    VARIANTARG* args = params->rgvarg;  // right to left
    LONG ints[4];
    for (int i = 0; i < 4; ++i) {
      // The first parameter is args[7], so this loop reads args[7] down to args[4]; the outputs
      // are args[3] down to args[0].
      VARIANTARG& a = args[7 - i];
      if (V_VT(&a) != (VT_I4 | VT_BYREF)) return DISP_E_TYPEMISMATCH;
      ints[i] = *V_I4REF(&a);
    }
    for (int i = 0; i < 4; ++i)
      if (V_VT(&args[3 - i]) != (VT_VARIANT | VT_BYREF)) return DISP_E_TYPEMISMATCH;

    const std::string key = lxdoubles::plugin_key(prog_id_);
    // Recorded before the window is matched, so calls the plug-in goes on to decline are counted
    // as well.
    lxdoubles::write_dword(HKEY_CURRENT_USER, key, "Calls",
                           lxdoubles::dword_or(HKEY_CURRENT_USER, key, "Calls", 0) + 1);
    lxdoubles::write_wsz(HKEY_CURRENT_USER, key, L"LastCall",
                         number(ints[0]) + L" " + number(ints[1]) + L" " + number(ints[2]) + L" " +
                             number(ints[3]));

    std::wstring match, mode;
    lxdoubles::read_wsz(HKEY_CURRENT_USER, key, L"Match", &match);
    lxdoubles::read_wsz(HKEY_CURRENT_USER, key, L"Mode", &mode);
    wchar_t title[256] = L"";
    // The first long is a window handle, widened without sign extension. For 0 the title stays
    // empty, and then only a Match of "*" can succeed.
    if (ints[0] != 0)
      GetWindowTextW(reinterpret_cast<HWND>(static_cast<UINT_PTR>(static_cast<ULONG>(ints[0]))),
                     title, 256);
    const std::wstring window_title = title;
    // Without the empty test a missing Match would accept every window, because find locates an
    // empty string at position 0. The comparison is case-sensitive.
    const bool matches =
        match == L"*" || (!match.empty() && window_title.find(match) != std::wstring::npos);

    if (result) VariantInit(result);
    // Declining is a successful call that returns False and leaves the four output variants
    // untouched.
    if (!matches) return answer(result, false);
    if (mode == L"raise") {
      if (error) {
        *error = EXCEPINFO();
        error->scode = E_FAIL;
        error->bstrDescription = SysAllocString(L"plug-in double raised");
      }
      return DISP_E_EXCEPTION;
    }
    if (mode == L"notbool") {
      if (result) {
        V_VT(result) = VT_BSTR;
        V_BSTR(result) = SysAllocString(L"perhaps");
      }
      return S_OK;
    }

    // These are defaults: read_wsz changes its target only when the value exists, so a stored
    // text, even an empty one, replaces them.
    std::wstring ident1 = widen(prog_id_), word = window_title, ident3;
    lxdoubles::read_wsz(HKEY_CURRENT_USER, key, L"Ident1", &ident1);
    lxdoubles::read_wsz(HKEY_CURRENT_USER, key, L"Word", &word);
    lxdoubles::read_wsz(HKEY_CURRENT_USER, key, L"Ident3", &ident3);
    // Has to come after Word is read and before Info is built, so that it overrides a stored Word
    // and the default Info shows the gap: "LxDoubles.PlugInA: kind=1 at 10,20".
    if (mode == L"emptyword") word.clear();
    std::wstring info = widen(prog_id_) + L":" + word + L" kind=" + number(ints[1]) + L" at " +
                        number(ints[2]) + L"," + number(ints[3]);
    lxdoubles::read_wsz(HKEY_CURRENT_USER, key, L"Info", &info);
    const std::wstring* texts[4] = {&ident1, &word, &ident3, &info};
    for (int i = 0; i < 4; ++i) {
      VARIANT* target = V_VARIANTREF(&args[3 - i]);
      // Frees what the caller's variant held before it is overwritten; the new string then belongs
      // to the caller.
      VariantClear(target);
      V_VT(target) = VT_BSTR;
      V_BSTR(target) = SysAllocStringLen(texts[i]->data(), static_cast<UINT>(texts[i]->size()));
    }
    return answer(result, true);
  }

 private:
  static HRESULT answer(VARIANT* result, bool yes) {
    if (result) {
      V_VT(result) = VT_BOOL;
      V_BOOL(result) = yes ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
  }

  // Not copied, so the text must outlive the object; the factory passes on a literal from
  // kPlugIns.
  const char* prog_id_;
};

// --- class factories

class Factory final : public IClassFactory {
 public:
  explicit Factory(const char* plugin) : plugin_(plugin) {}  // null: the hub
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    IUnknown* object = plugin_ ? static_cast<IUnknown*>(new PlugInDouble(plugin_))
                               : static_cast<IUnknown*>(new HubDouble());
    // The new object already holds one reference and a successful query adds the caller's. The
    // Release below leaves just that one, or destroys the object when the interface is not
    // supported.
    HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      ++g_locks;
    else
      --g_locks;
    return S_OK;
  }

 private:
  const char* plugin_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const char* plugin = nullptr;
  // For the hub, plugin stays null, which is how Factory knows to create a HubDouble.
  bool known = IsEqualCLSID(clsid, lxdoubles::kHubClsid);
  for (const auto& c : lxdoubles::kPlugIns) {
    if (IsEqualCLSID(clsid, c.clsid)) {
      plugin = c.prog_id;
      known = true;
    }
  }
  if (!known) return CLASS_E_CLASSNOTAVAILABLE;
  Factory* factory = new Factory(plugin);
  HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

extern "C" HRESULT __stdcall DllCanUnloadNow() {
  return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}
