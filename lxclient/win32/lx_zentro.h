// The client automation object LxZentro (interface ILxZentro, dual) and
// the identities of LxClient's COM server. The vtable order is the one of
// the type library made from LxClient.idl (a test compares them).
#pragma once
#include <windows.h>
#include <oaidl.h>

namespace lxclient {

// {5AA75E06-ED22-4AEF-AB42-0C16961CB940}
constexpr GUID kLibId = {0x5AA75E06, 0xED22, 0x4AEF, {0xAB, 0x42, 0x0C, 0x16, 0x96, 0x1C, 0xB9, 0x40}};
// {A380FF06-5C63-4F68-A7D7-4F5EB673BD21}
constexpr IID kIidILxZentro = {0xA380FF06, 0x5C63, 0x4F68, {0xA7, 0xD7, 0x4F, 0x5E, 0xB6, 0x73, 0xBD, 0x21}};
// {2D14C324-14F3-484C-A5A9-3F44AC67335D}
constexpr CLSID kClsidLxZentro = {0x2D14C324, 0x14F3, 0x484C, {0xA5, 0xA9, 0x3F, 0x44, 0xAC, 0x67, 0x33, 0x5D}};
constexpr char kProgId[] = "LxClient.LxZentro";

struct ILxZentro : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE Info(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetOwner(LONG owner, LONG callback) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ClientInfo(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ClientInfo(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Register(VARIANT comm) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnRegister() = 0;
};

// A new LxZentro object (one reference), or null.
ILxZentro* create_lx_zentro();
// The class factory of LxZentro (one reference).
IClassFactory* create_lx_zentro_factory();

// Live objects and server locks, for DllCanUnloadNow.
bool com_server_in_use();

}  // namespace lxclient
