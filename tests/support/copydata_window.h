// A top-level window that records every WM_COPYDATA it receives: the test
// double of a debugger window (or any other receiver of copy-data texts).
// On win32 it is a real window on its own thread, so senders block on a
// real cross-thread SendMessage; on posix it is an entry of the platform's
// window table.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zentest {

struct CopyDataMessage {
  std::uintptr_t wparam;
  std::uint32_t id;
  std::uint32_t size;
  std::string bytes;  // exactly `size` bytes, terminator included
};

class CopyDataWindow {
 public:
  CopyDataWindow(const std::string& class_name, const std::string& title);
  ~CopyDataWindow();
  CopyDataWindow(const CopyDataWindow&) = delete;
  CopyDataWindow& operator=(const CopyDataWindow&) = delete;

  std::vector<CopyDataMessage> received() const;

  // Called by the backend on the receiving side.
  void record(std::uintptr_t wparam, std::uint32_t id, const void* data, std::uint32_t size);

 private:
  struct Backend;
  mutable std::mutex lock_;
  std::vector<CopyDataMessage> messages_;
  std::unique_ptr<Backend> backend_;
};

}  // namespace zentest
