// The host's COM stream as the property text and the binary form use it:
// reads that stop at the end, whole writes, and positions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

struct IStream;

namespace lxclient::proptext {

class HostStream {
 public:
  explicit HostStream(IStream* stream) : stream_(stream) {}

  // Up to n bytes; fewer at the end, 0 at the end or on failure.
  std::size_t read(void* buffer, std::size_t n);
  // All n bytes, or false.
  bool write(const void* buffer, std::size_t n);
  bool write(std::string_view text) { return write(text.data(), text.size()); }
  // The current position, -1 when the stream cannot tell.
  std::int64_t position();
  bool seek(std::int64_t position);
  // Bytes from the current position to the end (0 when unknown); the
  // position is left where it was.
  std::int64_t remaining();

 private:
  IStream* stream_;
};

}  // namespace lxclient::proptext
