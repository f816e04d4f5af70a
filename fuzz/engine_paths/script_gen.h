// Valid scripts from bytes: each byte read picks one choice of a small
// grammar (expressions, loops, arrays, case, try, if, built-in calls), so
// every input compiles and ends. Loops are bounded by counters the rest of
// the script never assigns.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace enginepaths {

class ByteSource {
 public:
  ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // The next byte, 0 once the input is used up.
  std::uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }
  int pick(int n) { return n <= 1 ? 0 : next() % n; }
  bool done() const { return pos_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The script (LF line breaks) generated from the source's bytes.
std::string generate_script(ByteSource& in);

}  // namespace enginepaths
