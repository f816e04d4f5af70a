// The COM byte stream (IStream) as hosts hand it to the libraries.
//
// On win32 it is the SDK's own interface (<objidl.h>, which brings
// <windows.h> with it). On posix the same interface is declared here with
// the same vtable order, so that code and tests written against IStream
// build in both; nothing on posix implements it but its callers.
#pragma once

#include <cstdint>

#include "platform/variant.h"

#if defined(_WIN32)

#include <objidl.h>

#else  // posix stand-in

union LARGE_INTEGER {
  struct {
    std::uint32_t LowPart;
    std::int32_t HighPart;
  };
  std::int64_t QuadPart;
};

union ULARGE_INTEGER {
  struct {
    std::uint32_t LowPart;
    std::uint32_t HighPart;
  };
  std::uint64_t QuadPart;
};

enum STREAM_SEEK : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };

struct STATSTG;  // not used on posix: Stat answers E_NOTIMPL there

#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001)
#define STG_E_ACCESSDENIED ((HRESULT)0x80030005)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009)
#define STG_E_READFAULT ((HRESULT)0x8003001E)
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif

struct ISequentialStream : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
  virtual HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

 protected:
  ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
  virtual HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* new_position) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyTo(IStream* to, ULARGE_INTEGER cb, ULARGE_INTEGER* read,
                                           ULARGE_INTEGER* written) = 0;
  virtual HRESULT STDMETHODCALLTYPE Commit(DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Revert() = 0;
  virtual HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD type) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD type) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IStream** copy) = 0;

 protected:
  ~IStream() = default;
};

#endif

#include <string>

namespace platform {

// The rest of a stream, from where it stands to its end (what was read
// before a failure).
inline std::string read_rest(IStream* s) {
  std::string out;
  char buffer[4096];
  for (;;) {
    ULONG got = 0;
    const HRESULT hr = s ? s->Read(buffer, sizeof buffer, &got) : E_POINTER;
    if (hr < 0 || got == 0 || got > sizeof buffer) return out;
    out.append(buffer, got);
  }
}

// IStream::Seek with a signed 64-bit move; the new position in *result
// (may be null). False when the stream is null or the seek failed.
bool stream_seek(IStream* stream, std::int64_t move, DWORD origin, std::int64_t* result);

}  // namespace platform
