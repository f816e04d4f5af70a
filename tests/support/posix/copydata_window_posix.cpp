/*
 * The constructor creates the window with a callback that captures this, passes messages to record
 * and answers 1. The destructor destroys the window by the handle kept in the backend.
 */
#include "copydata_window.h"
#include "platform/window.h"

namespace zentest {

struct CopyDataWindow::Backend {
  platform::WindowHandle handle = 0;
};

CopyDataWindow::CopyDataWindow(const std::string& class_name, const std::string& title)
    : backend_(new Backend) {
  backend_->handle = platform::create_copy_data_window(
      class_name, title, [this](std::uintptr_t wparam, std::uint32_t id, const void* data, std::uint32_t size) {
        record(wparam, id, data, size);
        return std::intptr_t{1};
      });
}

CopyDataWindow::~CopyDataWindow() { platform::destroy_copy_data_window(backend_->handle); }

}  // namespace zentest
