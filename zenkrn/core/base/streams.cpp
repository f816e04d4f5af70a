/*
 * Provides read-only COM streams over an open file and over a string in memory, with helpers that
 * hide the HRESULT handling. ReadOnlyStream keeps the reference count and the position and answers
 * the calls other than Read; FileStream and MemoryStream read at that position and move it on by
 * the bytes they got. Positions count from the start of the file or string, even when a FileStream
 * begins further in.
 */
#include "streams.h"

#include <cstring>

namespace zenkrn::base {

HRESULT STDMETHODCALLTYPE ReadOnlyStream::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
#if defined(_WIN32)
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_ISequentialStream) && !IsEqualIID(riid, IID_IStream))
    return E_NOINTERFACE;
#else
  (void)riid;  // one interface only on posix: anyone asking gets it
#endif
  AddRef();
  *object = static_cast<IStream*>(this);
  return S_OK;
}

ULONG STDMETHODCALLTYPE ReadOnlyStream::AddRef() { return ++references_; }

ULONG STDMETHODCALLTYPE ReadOnlyStream::Release() {
  // Kept in a local because the object, and references_ with it, is gone after the delete.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT STDMETHODCALLTYPE ReadOnlyStream::Write(const void*, ULONG, ULONG* written) {
  if (written) *written = 0;
  return STG_E_ACCESSDENIED;
}

// A refused seek leaves the position alone: from 100, a move of -30 gives 70, while -130 is an
// error. A position past the end is accepted, and MemoryStream then reads nothing there.
HRESULT STDMETHODCALLTYPE ReadOnlyStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) {
  std::int64_t from;
  switch (origin) {
    case STREAM_SEEK_SET: from = 0; break;
    case STREAM_SEEK_CUR: from = position_; break;
    case STREAM_SEEK_END: from = size(); break;
    default: return STG_E_INVALIDFUNCTION;
  }
  // A negative size() means the end is unknown, so there is nothing to count from.
  if (from < 0) return E_FAIL;
  const std::int64_t to = from + move.QuadPart;
  if ((move.QuadPart > 0 && to < from) || to < 0) return STG_E_INVALIDFUNCTION;
  position_ = to;
  if (now) now->QuadPart = static_cast<std::uint64_t>(to);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ReadOnlyStream::SetSize(ULARGE_INTEGER) { return STG_E_ACCESSDENIED; }
HRESULT STDMETHODCALLTYPE ReadOnlyStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) {
  return E_NOTIMPL;
}
// Nothing can be written, so there is nothing to flush and success is the right answer.
HRESULT STDMETHODCALLTYPE ReadOnlyStream::Commit(DWORD) { return S_OK; }
HRESULT STDMETHODCALLTYPE ReadOnlyStream::Revert() { return S_OK; }
HRESULT STDMETHODCALLTYPE ReadOnlyStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return STG_E_INVALIDFUNCTION;
}
HRESULT STDMETHODCALLTYPE ReadOnlyStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return STG_E_INVALIDFUNCTION;
}
HRESULT STDMETHODCALLTYPE ReadOnlyStream::Stat(STATSTG* stat, DWORD) {
#if defined(_WIN32)
  if (!stat) return STG_E_INVALIDPOINTER;
  std::memset(stat, 0, sizeof *stat);
  stat->type = STGTY_STREAM;
  // A size that cannot be determined is reported as 0, since the field is unsigned.
  stat->cbSize.QuadPart = static_cast<ULONGLONG>(size() < 0 ? 0 : size());
  stat->grfMode = STGM_READ;
  return S_OK;
#else
  (void)stat;
  return E_NOTIMPL;
#endif
}
HRESULT STDMETHODCALLTYPE ReadOnlyStream::Clone(IStream** copy) {
  if (copy) *copy = nullptr;
  return E_NOTIMPL;
}

FileStream::FileStream(platform::File f, std::int64_t start) : file_(std::move(f)) { position_ = start; }

// Fewer bytes than asked for is not an error: the answer is S_FALSE, with the true number in
// `read`.
HRESULT STDMETHODCALLTYPE FileStream::Read(void* pv, ULONG cb, ULONG* read) {
  if (read) *read = 0;
  if (cb > 0 && !pv) return STG_E_INVALIDPOINTER;
  const std::int64_t got = file_.read_some_at(position_, pv, cb);
  if (got < 0) return STG_E_READFAULT;
  position_ += got;
  if (read) *read = static_cast<ULONG>(got);
  return static_cast<ULONG>(got) == cb ? S_OK : S_FALSE;
}

MemoryStream::MemoryStream(std::string data) : bytes_(std::move(data)) {}

HRESULT STDMETHODCALLTYPE MemoryStream::Read(void* pv, ULONG cb, ULONG* read) {
  if (read) *read = 0;
  if (cb > 0 && !pv) return STG_E_INVALIDPOINTER;
  const std::int64_t size = static_cast<std::int64_t>(bytes_.size());
  // With 10 bytes and position 7, a request for 5 copies 3, moves to 10 and answers S_FALSE. The
  // test against size keeps a position past the end from giving a negative count.
  std::int64_t n = position_ >= size ? 0 : size - position_;
  if (n > static_cast<std::int64_t>(cb)) n = cb;
  if (n > 0) std::memcpy(pv, bytes_.data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  if (read) *read = static_cast<ULONG>(n);
  return static_cast<ULONG>(n) == cb ? S_OK : S_FALSE;
}

// Asks by seeking zero bytes from the current place, so the stream does not move; -1 means null or
// failure.
std::int64_t stream_position(IStream* s) {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  ULARGE_INTEGER now;
  now.QuadPart = 0;
  if (!s || FAILED(s->Seek(zero, STREAM_SEEK_CUR, &now))) return -1;
  return static_cast<std::int64_t>(now.QuadPart);
}

bool stream_seek(IStream* s, std::int64_t position) {
  LARGE_INTEGER to;
  to.QuadPart = position;
  return s && position >= 0 && SUCCEEDED(s->Seek(to, STREAM_SEEK_SET, nullptr));
}

// Repeats the reads, at most 1 MiB each, until count bytes are in, since a stream may deliver less
// at a time; 2.5 MiB takes at least three calls.
bool stream_read_exact(IStream* s, void* buffer, std::int64_t count) {
  auto* p = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const ULONG chunk = count > (1 << 20) ? (1u << 20) : static_cast<ULONG>(count);
    ULONG got = 0;
    // S_FALSE passes FAILED, so a short read goes on. Zero bytes has to end the loop or it would
    // run forever, and a number above chunk would push p past the buffer.
    if (FAILED(s->Read(p, chunk, &got)) || got == 0 || got > chunk) return false;
    p += got;
    count -= got;
  }
  return true;
}

}  // namespace zenkrn::base
