#include "copydata_window.h"
#include "platform/posix_windows.h"

namespace zentest {

struct CopyDataWindow::Backend {
  platform::WindowHandle handle = 0;
};

CopyDataWindow::CopyDataWindow(const std::string& class_name, const std::string& title)
    : backend_(new Backend) {
  backend_->handle = platform::posix::register_window(
      class_name, title,
      [this](std::uintptr_t wparam, std::uint32_t id, const void* data, std::uint32_t size) {
        record(wparam, id, data, size);
        return std::intptr_t{1};
      });
}

CopyDataWindow::~CopyDataWindow() { platform::posix::unregister_window(backend_->handle); }

}  // namespace zentest
