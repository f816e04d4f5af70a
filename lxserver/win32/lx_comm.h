// The lookup hub as the server reaches it: class, interface and the dual
// interface's own vtable slots.
#pragma once
#include <objbase.h>
#include <oaidl.h>

namespace lxserver {

// {D0B11B82-0DED-4931-AEFC-DF6EAFD429EA}
constexpr CLSID kClsidLxComm = {
    0xD0B11B82, 0x0DED, 0x4931, {0xAE, 0xFC, 0xDF, 0x6E, 0xAF, 0xD4, 0x29, 0xEA}};
// {E183D49A-4AAB-46AD-A1EC-ECF92504F576}
constexpr IID kIidILxComm = {
    0xE183D49A, 0x4AAB, 0x46AD, {0xA1, 0xEC, 0xEC, 0xF9, 0x25, 0x04, 0xF5, 0x76}};
constexpr wchar_t kLxCommProgId[] = L"LxSup.LxComm";

}  // namespace lxserver

struct ILxComm : public IDispatch {
  // Own slots 1 and 2 belong to the hub's clients; the server never calls them.
  virtual HRESULT STDMETHODCALLTYPE Unused1() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unused2() = 0;
  virtual HRESULT STDMETHODCALLTYPE PostInfo(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ClientCount(LONG* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CloseRequested(VARIANT_BOOL* requested) = 0;
};
