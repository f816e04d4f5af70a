/*
 * Stands in for top-level windows within one process: a locked list maps made-up numeric handles
 * to a class name, a title and a receiver. Registering appends an entry, lookups scan the list,
 * and send_copy_data delivers a message as a direct call on the sender's thread.
 */
#include <strings.h>

#include <mutex>
#include <vector>

#include "platform/desktop.h"
#include "platform/posix_windows.h"

namespace platform {
namespace {

struct Entry {
  WindowHandle handle;
  std::string class_name;
  std::string title;
  posix::CopyDataReceiver receiver;
};

struct Table {
  std::mutex lock;
  std::vector<Entry> entries;
  // Counts up by 4 (0x10000, 0x10004, ...) and is not wound back on removal, so a stale handle
  // does not hit a newer window. Starting above 0 leaves 0 free to mean "no window".
  WindowHandle next = 0x10000;
};

// Built on first use, so it is ready even for callers that run during static initialization.
Table& table() {
  static Table t;
  return t;
}

}  // namespace

WindowHandle posix::register_window(std::string class_name, std::string title,
                                    CopyDataReceiver receiver) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  WindowHandle h = t.next;
  t.next += 4;
  t.entries.push_back({h, std::move(class_name), std::move(title), std::move(receiver)});
  return h;
}

void posix::unregister_window(WindowHandle window) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  for (auto it = t.entries.begin(); it != t.entries.end(); ++it) {
    if (it->handle == window) {
      // Erasing keeps the order of the remaining entries, which the newest-first search relies on;
      // the iterator is invalid afterwards, hence the immediate return.
      t.entries.erase(it);
      return;
    }
  }
}

WindowHandle find_top_level_window(const char* class_name, const char* title) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  // Newest first, as a fresh top-level window sits on top of the z-order.
  for (auto it = t.entries.rbegin(); it != t.entries.rend(); ++it) {
    // A null class or title matches everything, so two nulls yield the newest window. Case is
    // ignored.
    if (class_name && strcasecmp(it->class_name.c_str(), class_name) != 0) continue;
    if (title && strcasecmp(it->title.c_str(), title) != 0) continue;
    return it->handle;
  }
  return 0;
}

WindowHandle create_copy_data_window(const std::string& class_name, const std::string& title,
                                     CopyDataHandler handler) {
  return posix::register_window(class_name, title, std::move(handler));
}

void destroy_copy_data_window(WindowHandle window) { posix::unregister_window(window); }

std::string window_class_name(WindowHandle window) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  for (const Entry& e : t.entries)
    if (e.handle == window) return e.class_name.substr(0, 127);
  return std::string();
}

std::intptr_t send_copy_data(WindowHandle to, std::uintptr_t wparam, std::uint32_t id,
                             const void* data, std::uint32_t size) {
  // A copy, so the entry may be removed while the call runs. An unknown handle leaves it empty and
  // the result is 0.
  posix::CopyDataReceiver receiver;
  {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (const Entry& e : t.entries) {
      if (e.handle == to) receiver = e.receiver;
    }
  }
  // Called outside the lock: a receiver may look up or register windows.
  return receiver ? receiver(wparam, id, data, size) : 0;
}

}  // namespace platform
