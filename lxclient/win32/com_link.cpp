/*
 * Supplies the COM side of the lookup link as two plain functions: one creates a client object and
 * wraps it in a LookupClient, the other sends a text to the active server object. install_com_link
 * stores both in the link. Each wrapper owns one reference to its object and turns a failed
 * HRESULT into false.
 */
#include "com_link.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include "lx_zentro.h"
#include "server_access_win32.h"

namespace lxclient {

namespace {

class ComLookupClient : public LookupClient {
 public:
  // Takes over the caller's reference without AddRef; the destructor gives it back.
  explicit ComLookupClient(ILxZentro* object) : object_(object) {}
  ~ComLookupClient() override { object_->Release(); }
  bool set_owner(std::int32_t owner, std::int32_t callback) override {
    return SUCCEEDED(object_->SetOwner(owner, callback));
  }
  bool set_client_info(const WideText& text) override {
    BSTR s = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!s) return false;
    const HRESULT hr = object_->put_ClientInfo(s);
    SysFreeString(s);
    return SUCCEEDED(hr);
  }
  bool register_self() override {
    // The object hands itself to the hub.
    VARIANT self;
    VariantInit(&self);
    // The VARIANT borrows object_ without AddRef, so it must not go through VariantClear, which
    // would release a reference this class still needs.
    self.vt = VT_DISPATCH;
    self.pdispVal = object_;
    return SUCCEEDED(object_->Register(self));
  }
  bool unregister() override { return SUCCEEDED(object_->UnRegister()); }

 private:
  ILxZentro* object_;
};

std::unique_ptr<LookupClient> create_client() {
  ILxZentro* object = nullptr;
  if (FAILED(CoCreateInstance(kClsidLxZentro, nullptr, CLSCTX_INPROC_SERVER, kIidILxZentro,
                              reinterpret_cast<void**>(&object))) ||
      !object)
    return nullptr;
  return std::make_unique<ComLookupClient>(object);
}

void broadcast(const WideText& text) {
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!arg.bstrVal) return;
  call_active(L"LxServer.LxComm", L"BroadCast", &arg, 1, nullptr);
  VariantClear(&arg);
}

}  // namespace

void install_com_link(LookupLink& link) {
  link.create = &create_client;
  link.broadcast = &broadcast;
}

}  // namespace lxclient
