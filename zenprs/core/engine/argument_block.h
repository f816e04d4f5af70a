// Argument records of a built-in call, built in place, only as many as the
// call has.
#pragma once
#include <cstddef>
#include <new>

#include "interp/value.h"

namespace zenprs::engine {

constexpr std::size_t kMaxArguments = 16;

class ArgumentBlock {
 public:
  ArgumentBlock() = default;
  ~ArgumentBlock() {
    for (std::size_t i = 0; i < count_; ++i) values()[i].~TValue();
  }
  ArgumentBlock(const ArgumentBlock&) = delete;
  ArgumentBlock& operator=(const ArgumentBlock&) = delete;
  interp::TValue& add() {
    interp::TValue* v = new (values() + count_) interp::TValue();
    ++count_;
    return *v;
  }
  const interp::TValue* data() { return values(); }
  std::size_t size() const { return count_; }
  bool full() const { return count_ == kMaxArguments; }

 private:
  interp::TValue* values() { return reinterpret_cast<interp::TValue*>(storage_); }
  alignas(interp::TValue) unsigned char storage_[sizeof(interp::TValue) * kMaxArguments];
  std::size_t count_ = 0;
};

}  // namespace zenprs::engine
