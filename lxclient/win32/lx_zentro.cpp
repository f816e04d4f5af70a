// TLxClient: the LxZentro automation object. Its IDispatch half runs on the
// type library embedded in LxClient.znx; the work is ClientObject's.
#include "lx_zentro.h"

#include <atomic>
#include <new>
#include <string>

#include "client/client_object.h"
#include "library.h"
#include "platform/ansi_text.h"
#include "server_access_win32.h"

namespace lxclient {

namespace {

// The type description of ILxZentro from the library's own resource.
ITypeInfo* zentro_type_info() {
  // Loads the type library from the module's own file. The returned description carries its own
  // reference, which the caller must release; null means that a step failed.
  wchar_t path[MAX_PATH];
  if (!GetModuleFileNameW(static_cast<HMODULE>(library().module), path, MAX_PATH)) return nullptr;
  ITypeLib* lib = nullptr;
  if (FAILED(LoadTypeLibEx(path, REGKIND_NONE, &lib))) return nullptr;
  ITypeInfo* info = nullptr;
  lib->GetTypeInfoOfGuid(kIidILxZentro, &info);
  lib->Release();
  return info;
}

// Leaves the text as the thread's COM error object and returns E_FAIL, so that a caller can fetch
// the description with GetErrorInfo. If the error object cannot be created, the bare E_FAIL still
// goes back.
HRESULT fail_with(const std::string& text) {
  ICreateErrorInfo* create = nullptr;
  if (SUCCEEDED(CreateErrorInfo(&create))) {
    BSTR description = platform::ansi_to_bstr(text);
    create->SetDescription(description);
    SysFreeString(description);
    create->SetGUID(kIidILxZentro);
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
      // SetErrorInfo takes its own reference, so the local one is released afterwards.
      SetErrorInfo(0, info);
      info->Release();
    }
    create->Release();
  }
  return E_FAIL;
}

// Reference-counted object with two COM bases. The IDispatch methods work from type_info_, and the
// ILxZentro methods read or change state_. Each live instance is counted in library().com_objects,
// which com_server_in_use reads.
class TLxClient final : public ILxZentro, public ISupportErrorInfo {
 public:
  TLxClient() { ++library().com_objects; }
  ~TLxClient() {
    if (type_info_) type_info_->Release();
    --library().com_objects;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // These three identifiers must yield the same pointer: COM tells objects apart by their
    // IUnknown address, and with two bases a direct cast to IUnknown would be ambiguous.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, kIidILxZentro)) {
      *out = static_cast<ILxZentro*>(this);
    } else if (IsEqualIID(iid, IID_ISupportErrorInfo)) {
      *out = static_cast<ISupportErrorInfo*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because refs_ no longer exists once the object has deleted
    // itself.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
    // Only ILxZentro methods leave an error object behind, through fail_with, so only that
    // interface answers S_OK.
    return IsEqualIID(iid, kIidILxZentro) ? S_OK : S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = type_info() ? 1 : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    // type_info() fills type_info_ on first use, so after this check the field can be used
    // directly.
    if (!type_info()) return TYPE_E_ELEMENTNOTFOUND;
    type_info_->AddRef();
    *info = type_info_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!type_info()) return E_UNEXPECTED;
    return DispGetIDsOfNames(type_info_, names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* arg_error) override {
    if (!type_info()) return E_UNEXPECTED;
    // DispInvoke calls through the vtable as the type library describes it. The pointer must
    // therefore be the ILxZentro one, and the virtual functions must keep the library's order.
    return DispInvoke(static_cast<ILxZentro*>(this), type_info_, member, flags, params, result, exception,
                      arg_error);
  }

  HRESULT STDMETHODCALLTYPE Info(BSTR text) override {
    std::string error;
    if (state_.Info(bstr_text(text), error)) return S_OK;
    return fail_with(error);
  }
  HRESULT STDMETHODCALLTYPE SetOwner(LONG owner, LONG callback) override {
    state_.owner = owner;
    state_.callback = callback;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ClientInfo(BSTR* value) override {
    // The caller owns the returned BSTR and must free it. An empty client_info still gives an
    // allocated string of length zero, so null here means that memory ran out.
    if (!value) return E_POINTER;
    *value = SysAllocStringLen(state_.client_info.data(), static_cast<UINT>(state_.client_info.size()));
    return *value ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE put_ClientInfo(BSTR value) override {
    state_.client_info = bstr_text(value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Register(VARIANT comm) override {
    // Win32ServerAccess declares no fields, so a fresh one for each call is enough.
    Win32ServerAccess server;
    state_.Register(server, comm);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UnRegister() override {
    Win32ServerAccess server;
    state_.UnRegister(server);
    return S_OK;
  }

 private:
  // Loads the description on first need and keeps it until the destructor. A failed load leaves
  // null, so the next call tries again.
  ITypeInfo* type_info() {
    if (!type_info_) type_info_ = zentro_type_info();
    return type_info_;
  }

  // Starts at one: the creator holds the first reference and must release it.
  std::atomic<ULONG> refs_{1};
  ITypeInfo* type_info_ = nullptr;
  ClientObject state_;
};

// Makes TLxClient objects for COM. It has its own reference count, apart from the server locks
// that LockServer keeps in the shared library record.
class Factory final : public IClassFactory {
 public:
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
    ILxZentro* object = create_lx_zentro();
    if (!object) return E_OUTOFMEMORY;
    // The new object has one reference. QueryInterface adds the caller's on success and Release
    // drops the first; with an unsupported iid the count reaches zero and the object is deleted
    // here.
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  // A lock keeps the server in use even while no object is alive, so each lock must be paired with
  // an unlock.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      ++library().com_locks;
    else
      --library().com_locks;
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace

// With nothrow a failed allocation of the object becomes null, which CreateInstance reports as
// E_OUTOFMEMORY.
ILxZentro* create_lx_zentro() { return new (std::nothrow) TLxClient(); }
IClassFactory* create_lx_zentro_factory() { return new (std::nothrow) Factory(); }
bool com_server_in_use() { return library().com_objects > 0 || library().com_locks > 0; }

}  // namespace lxclient
