/*
 * Carries out the byte-stream operations on a host's IStream, cutting large transfers into pieces
 * and turning failed calls into -1 or false. The position lives in the stream itself, so whoever
 * else moves it moves this adapter too. The pointer is borrowed: no reference is added or
 * released, and the stream must outlive the adapter.
 */
#include "savedcode/com_stream.h"

#include "platform/com_stream.h"

namespace zenprs::savedcode {

namespace {

// IStream counts in ULONG: large transfers go in pieces.
constexpr std::size_t kChunk = 1u << 30;

}  // namespace

std::int64_t ComStream::read(void* buffer, std::size_t n) {
  auto* p = static_cast<unsigned char*>(buffer);
  std::int64_t total = 0;
  while (n) {
    const ULONG want = static_cast<ULONG>(n < kChunk ? n : kChunk);
    ULONG got = 0;
    // S_FALSE with fewer bytes is the end of the stream, not a failure.
    if (stream_->Read(p, want, &got) < 0) return -1;
    // A count above the request would carry p past the buffer and wrap n.
    if (got > want) return -1;
    total += got;
    if (got < want) break;
    p += got;
    n -= got;
  }
  return total;
}

bool ComStream::write(const void* buffer, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(buffer);
  while (n) {
    const ULONG want = static_cast<ULONG>(n < kChunk ? n : kChunk);
    ULONG put = 0;
    if (stream_->Write(p, want, &put) < 0 || put != want) return false;
    p += put;
    n -= put;
  }
  return true;
}

bool ComStream::seek(std::int64_t position) {
  return position >= 0 && platform::stream_seek(stream_, position, STREAM_SEEK_SET, nullptr);
}

std::int64_t ComStream::position() {
  std::int64_t at = -1;
  return platform::stream_seek(stream_, 0, STREAM_SEEK_CUR, &at) ? at : -1;
}

std::int64_t ComStream::remaining() {
  std::int64_t at = -1, end = -1;
  if (!platform::stream_seek(stream_, 0, STREAM_SEEK_CUR, &at)) return -1;
  // The end is found by moving there, so the old position is put back before the result is judged,
  // even when this seek failed.
  const bool known = platform::stream_seek(stream_, 0, STREAM_SEEK_END, &end);
  platform::stream_seek(stream_, at, STREAM_SEEK_SET, nullptr);
  return known && end >= at ? end - at : -1;
}

}  // namespace zenprs::savedcode
