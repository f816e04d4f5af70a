// The streams handed across the interface, as the system's COM byte stream
// (IStream), the kind a host already gives and takes for saved code: a
// read-only stream over an item of a base and the in-memory index listing.
// Both count references; the last Release frees them.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/com_stream.h"
#include "platform/file.h"

namespace zenkrn::base {

// The parts of IStream both streams answer alike: reference counting,
// Seek over a size of their own, and refusals of what a read-only stream
// does not do.
class ReadOnlyStream : public IStream {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG* written) override;
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override;
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override;
  HRESULT STDMETHODCALLTYPE Revert() override;
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override;

 protected:
  virtual ~ReadOnlyStream() = default;
  virtual std::int64_t size() = 0;
  std::int64_t position_ = 0;

 private:
  std::atomic<ULONG> references_{1};
};

// An item's base, read-only, standing at the item's bytes.
class FileStream final : public ReadOnlyStream {
 public:
  FileStream(platform::File f, std::int64_t start);
  HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* read) override;

 private:
  std::int64_t size() override { return file_.size(); }
  platform::File file_;
};

class MemoryStream final : public ReadOnlyStream {
 public:
  explicit MemoryStream(std::string data);
  HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* read) override;

 private:
  std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
  std::string bytes_;
};

// Any stream's position; -1 when it cannot tell.
std::int64_t stream_position(IStream* s);
bool stream_seek(IStream* s, std::int64_t position);
// Whole-count read through any stream; false on a short read or a failure.
bool stream_read_exact(IStream* s, void* buffer, std::int64_t count);

}  // namespace zenkrn::base
