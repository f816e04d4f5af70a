#include "proptext/host_stream.h"

#include "platform/com_stream.h"

namespace lxclient::proptext {

namespace {

// Properties are small; a ULONG count never overflows below this.
constexpr std::size_t kMaxTransfer = 1u << 30;

}  // namespace

std::size_t HostStream::read(void* buffer, std::size_t n) {
  if (!stream_ || n == 0) return 0;
  if (n > kMaxTransfer) n = kMaxTransfer;
  ULONG got = 0;
  // S_FALSE with fewer bytes is the end of the stream, not a failure.
  if (stream_->Read(buffer, static_cast<ULONG>(n), &got) < 0) return 0;
  return got <= n ? got : 0;
}

bool HostStream::write(const void* buffer, std::size_t n) {
  if (!stream_ || n > kMaxTransfer) return false;
  if (n == 0) return true;
  ULONG put = 0;
  return stream_->Write(buffer, static_cast<ULONG>(n), &put) >= 0 && put == n;
}

std::int64_t HostStream::position() {
  std::int64_t at = -1;
  return platform::stream_seek(stream_, 0, STREAM_SEEK_CUR, &at) ? at : -1;
}

bool HostStream::seek(std::int64_t position) {
  return position >= 0 && platform::stream_seek(stream_, position, STREAM_SEEK_SET, nullptr);
}

std::int64_t HostStream::remaining() {
  const std::int64_t here = position();
  std::int64_t end = -1;
  if (here < 0 || !platform::stream_seek(stream_, 0, STREAM_SEEK_END, &end)) return 0;
  seek(here);
  return end > here ? end - here : 0;
}

}  // namespace lxclient::proptext
