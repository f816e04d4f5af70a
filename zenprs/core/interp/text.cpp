/*
 * Manages the shared character blocks behind Text. A block is a Rep followed by its characters and
 * a zero byte, and a null rep_ stands for the empty text. Copies raise refs, and release() frees
 * the block when the last holder lets go. Writers first make sure that they hold the block alone.
 */
#include "interp/text.h"

#include <cstring>
#include <new>

namespace zenprs::interp {
namespace {
// Keeps every size computation below inside a 32-bit address space.
constexpr std::size_t kMaxLength = 0x7fffffff - 64;
}  // namespace

Text::Rep* Text::allocate(std::size_t capacity) {
  if (capacity > kMaxLength) throw std::bad_alloc();
  auto* r = static_cast<Rep*>(::operator new(sizeof(Rep) + capacity + 1));
  r->refs = 1;
  r->size = 0;
  r->capacity = capacity;
  chars(r)[0] = '\0';
  return r;
}

void Text::release() noexcept {
  if (rep_ && --rep_->refs == 0) ::operator delete(rep_);
  rep_ = nullptr;
}

Text& Text::operator=(const Text& other) noexcept {
  // Counted up before the release, so that assigning a text to itself cannot free its only block.
  if (other.rep_) ++other.rep_->refs;
  release();
  rep_ = other.rep_;
  return *this;
}

Text& Text::operator=(Text&& other) noexcept {
  if (this != &other) {
    release();
    rep_ = other.rep_;
    other.rep_ = nullptr;
  }
  return *this;
}

Text Text::with_length(std::size_t length) {
  Text t;
  if (length == 0) return t;
  t.rep_ = allocate(length);
  std::memset(chars(t.rep_), 0, length + 1);
  t.rep_->size = length;
  return t;
}

// The pointer is good for writing only until the text is copied or changed: a later copy shares
// the same characters and would see the writes.
char* Text::writable_data() {
  if (!rep_) return chars(rep_ = allocate(0));
  if (rep_->refs > 1) {
    Rep* copy = allocate(rep_->size);
    std::memcpy(chars(copy), chars(rep_), rep_->size + 1);
    copy->size = rep_->size;
    --rep_->refs;
    rep_ = copy;
  }
  return chars(rep_);
}

void Text::assign(std::string_view s) {
  if (s.empty()) {
    release();
    return;
  }
  // The new block is filled before the old one is released, because s may view this text's own
  // characters.
  Rep* r = allocate(s.size());
  std::memcpy(chars(r), s.data(), s.size());
  chars(r)[s.size()] = '\0';
  r->size = s.size();
  release();
  rep_ = r;
}

void Text::append(std::string_view s) {
  if (s.empty()) return;
  std::size_t old = size();
  // Subtracting keeps the test from wrapping, as old never exceeds kMaxLength.
  if (s.size() > kMaxLength - old) throw std::bad_alloc();
  std::size_t needed = old + s.size();
  if (rep_ && rep_->refs == 1 && rep_->capacity >= needed) {
    // In place; s may be part of these very characters, which stay put.
    std::memmove(chars(rep_) + old, s.data(), s.size());
  } else {
    std::size_t capacity = needed;
    // An unshared block at least doubles, so repeated appends seldom copy: capacity 10 needing 13
    // grows to 20. A shared or missing block gets just the size needed.
    if (rep_ && rep_->refs == 1 && rep_->capacity < kMaxLength / 2)
      capacity = needed > 2 * rep_->capacity ? needed : 2 * rep_->capacity;
    Rep* r = allocate(capacity);
    std::memcpy(chars(r), data(), old);
    std::memcpy(chars(r) + old, s.data(), s.size());  // s is still alive here
    release();
    rep_ = r;
  }
  rep_->size = needed;
  chars(rep_)[needed] = '\0';
}

}  // namespace zenprs::interp
