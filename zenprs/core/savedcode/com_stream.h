// Saved code through a host's COM byte stream. A host hands BIN_SaveCode
// and BIN_LoadCode an IStream* (a file stream, a stream on global memory, a
// sub-stream of its own container); this adapter gives the saved-code
// reader and writer the few operations they use.
#pragma once
#include "savedcode/byte_stream.h"

struct IStream;

namespace zenprs::savedcode {

class ComStream : public ByteStream {
 public:
  explicit ComStream(IStream* stream) : stream_(stream) {}

  std::int64_t read(void* buffer, std::size_t n) override;
  bool write(const void* buffer, std::size_t n) override;
  bool seek(std::int64_t position) override;
  std::int64_t position() override;
  std::int64_t remaining() override;

 private:
  IStream* stream_;
};

}  // namespace zenprs::savedcode
