/*
 * Reading and writing share one string and one position, so a caller that writes and then wants to
 * read its bytes must seek back first.
 */
#include "savedcode/byte_stream.h"

#include <cstring>

namespace zenprs::savedcode {

std::int64_t MemoryStream::read(void* buffer, std::size_t n) {
  // A seek may leave the position past the end; that counts as nothing left, where the bare
  // unsigned subtraction would wrap.
  const std::size_t left = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
  const std::size_t take = n < left ? n : left;
  if (take) std::memcpy(buffer, bytes_.data() + pos_, take);
  pos_ += take;
  return static_cast<std::int64_t>(take);
}

bool MemoryStream::write(const void* buffer, std::size_t n) {
  if (!n) return true;
  if (pos_ > bytes_.size()) bytes_.resize(pos_, '\0');
  // With 10 bytes held, position 8 and n 5, overlap is 2: two bytes are overwritten and three
  // appended.
  const std::size_t overlap = bytes_.size() - pos_ < n ? bytes_.size() - pos_ : n;
  std::memcpy(&bytes_[pos_], buffer, overlap);
  bytes_.append(static_cast<const char*>(buffer) + overlap, n - overlap);
  pos_ += n;
  return true;
}

bool MemoryStream::seek(std::int64_t position) {
  if (position < 0) return false;
  pos_ = static_cast<std::size_t>(position);
  return true;
}

std::int64_t MemoryStream::remaining() {
  return pos_ < bytes_.size() ? static_cast<std::int64_t>(bytes_.size() - pos_) : 0;
}

}  // namespace zenprs::savedcode
