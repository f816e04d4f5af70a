// The byte stream saved code is written to and read from: the few
// operations the format needs, so that the code does not depend on what
// kind of stream a host hands over (an adapter wraps it, see com_stream.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zenprs::savedcode {

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Reads up to n bytes; the number read (less at the end), -1 on failure.
  virtual std::int64_t read(void* buffer, std::size_t n) = 0;
  // Writes all n bytes; false on failure or a short write.
  virtual bool write(const void* buffer, std::size_t n) = 0;
  // Moves to an absolute position; false on failure.
  virtual bool seek(std::int64_t position) = 0;
  // The current position, -1 when the stream cannot tell.
  virtual std::int64_t position() = 0;
  // The bytes from the current position to the end, -1 when unknown (the
  // position is left where it was).
  virtual std::int64_t remaining() = 0;
};

// A stream over bytes held in memory; writes overwrite and extend.
class MemoryStream : public ByteStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

  std::int64_t read(void* buffer, std::size_t n) override;
  bool write(const void* buffer, std::size_t n) override;
  bool seek(std::int64_t position) override;
  std::int64_t position() override { return static_cast<std::int64_t>(pos_); }
  std::int64_t remaining() override;

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

}  // namespace zenprs::savedcode
