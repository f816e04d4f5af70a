/*
 * Keeps the recorded messages behind one mutex: the receiving side appends through record, and
 * received returns a copy, so a test can look while messages still arrive.
 */
#include "copydata_window.h"

namespace zentest {

std::vector<CopyDataMessage> CopyDataWindow::received() const {
  std::lock_guard<std::mutex> guard(lock_);
  return messages_;
}

void CopyDataWindow::record(std::uintptr_t wparam, std::uint32_t id, const void* data,
                            std::uint32_t size) {
  CopyDataMessage m{wparam, id, size, std::string()};
  // Null data leaves bytes empty, though size keeps the announced value.
  if (data && size) m.bytes.assign(static_cast<const char*>(data), size);
  std::lock_guard<std::mutex> guard(lock_);
  messages_.push_back(std::move(m));
}

}  // namespace zentest
