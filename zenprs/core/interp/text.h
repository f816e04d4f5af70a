// The 8-bit string of script values: reference-counted, copied on write, so
// copying a value never copies its characters. Always zero-terminated.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zenprs::interp {

class Text {
 public:
  Text() noexcept = default;
  explicit Text(std::string_view s) { assign(s); }
  Text(const Text& other) noexcept : rep_(other.rep_) {
    if (rep_) ++rep_->refs;
  }
  Text(Text&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
  Text& operator=(const Text& other) noexcept;
  Text& operator=(Text&& other) noexcept;
  ~Text() {
    if (rep_) release();
  }

  // `length` zero bytes, ready to be filled through writable_data().
  static Text with_length(std::size_t length);

  std::size_t size() const noexcept { return rep_ ? rep_->size : 0; }
  bool empty() const noexcept { return size() == 0; }
  const char* data() const noexcept { return rep_ ? chars(rep_) : ""; }
  const char* c_str() const noexcept { return data(); }
  std::string_view view() const noexcept { return {data(), size()}; }

  // The characters for writing: the text is made unshared first.
  char* writable_data();

  void assign(std::string_view s);
  void append(std::string_view s);
  void clear() noexcept { release(); }

  // Ordinal byte order; a proper prefix is smaller.
  int compare(const Text& other) const noexcept { return view().compare(other.view()); }
  friend bool operator==(const Text& a, const Text& b) noexcept { return a.view() == b.view(); }
  friend bool operator!=(const Text& a, const Text& b) noexcept { return !(a == b); }

  // How many values share these characters (0 for the empty text).
  std::uint32_t share_count() const noexcept { return rep_ ? rep_->refs : 0; }

 private:
  struct Rep {
    std::uint32_t refs;
    std::size_t size;
    std::size_t capacity;
  };
  static char* chars(Rep* r) noexcept { return reinterpret_cast<char*>(r + 1); }
  static Rep* allocate(std::size_t capacity);
  void release() noexcept;

  Rep* rep_ = nullptr;
};

}  // namespace zenprs::interp
