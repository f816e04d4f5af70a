// A COM stream over bytes in memory for tests of exports that take a
// host's stream, in both builds (on win32 the SDK's IStream, on posix the
// platform's stand-in). Counts calls and can be told to fail, to check what
// the exports do with a stream that breaks.
#pragma once
#include <cstring>
#include <string>

#include "platform/com_stream.h"

namespace zen_test {

// AddRef and Release count nothing and never free the object, so the test owns it and must keep it
// alive while an export holds the pointer. The public fields let a test place the cursor, inject
// failures and inspect what was written.
class MemoryIStream : public IStream {
 public:
  MemoryIStream() = default;
  explicit MemoryIStream(std::string bytes) : bytes(std::move(bytes)) {}
  virtual ~MemoryIStream() = default;

  std::string bytes;
  std::size_t pos = 0;
  bool fail_reads = false;
  bool fail_writes = false;
  bool fail_seeks = false;
  // Counts calls to Write, failed ones included, because it is raised before fail_writes is
  // checked.
  int writes = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // A short read delivers what is left and returns S_FALSE: with 10 bytes, pos 8 and cb 4 it
  // copies 2, reports 2 and moves pos to 10.
  HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* read) override {
    if (read) *read = 0;
    if (fail_reads) return E_FAIL;
    // Seek may leave pos beyond the end; the comparison keeps the unsigned subtraction from
    // wrapping.
    const std::size_t left = pos < bytes.size() ? bytes.size() - pos : 0;
    const std::size_t n = cb < left ? cb : left;
    if (n) std::memcpy(pv, bytes.data() + pos, n);
    pos += n;
    if (read) *read = static_cast<ULONG>(n);
    return n == cb ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* written) override {
    if (written) *written = 0;
    ++writes;
    if (fail_writes) return E_FAIL;
    // A write beyond the end first fills the gap with zero bytes, which also keeps the subtraction
    // below from wrapping.
    if (pos > bytes.size()) bytes.resize(pos);
    // Overwrites the overlap and appends the rest: with 5 bytes, pos 3 and cb 4, replace takes out
    // 2 bytes and puts in 4, leaving 7.
    bytes.replace(pos, cb < bytes.size() - pos ? cb : bytes.size() - pos, static_cast<const char*>(pv), cb);
    pos += cb;
    if (written) *written = cb;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
    if (fail_seeks) return E_FAIL;
    long long base = origin == STREAM_SEEK_SET ? 0
                     : origin == STREAM_SEEK_CUR ? static_cast<long long>(pos)
                                                 : static_cast<long long>(bytes.size());
    const long long to = base + move.QuadPart;
    // Rejected before pos changes. A target beyond the end is accepted.
    if (to < 0) return E_INVALIDARG;
    pos = static_cast<std::size_t>(to);
    if (now) now->QuadPart = static_cast<unsigned long long>(to);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }
};

}  // namespace zen_test
