/*
 * Keeps named tables of procedures in one process-wide map under a lock. A library has to be
 * registered before load_library finds it; the handle is the address of its Library record, which
 * find_procedure and free_library look up by searching the map.
 */
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/posix_libraries.h"

namespace platform {
namespace {

struct Library {
  std::map<std::string, void*> procedures;
  int loads = 0;
};

std::string lower(std::string text) {
  // The unsigned char parameter keeps bytes above 0x7F from reaching tolower as negative values,
  // which is undefined.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

struct Table {
  std::mutex lock;
  std::map<std::string, std::shared_ptr<Library>> libraries;
};

Table& table() {
  static Table instance;
  return instance;
}

}  // namespace

LibraryHandle load_library(const char* file_name) {
  if (!file_name) return nullptr;
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.libraries.find(lower(file_name));
  if (it == t.libraries.end()) return nullptr;
  ++it->second->loads;
  return it->second.get();
}

void* find_procedure(LibraryHandle library, const char* name) {
  if (!library || !name) return nullptr;
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  // The handle is compared, not dereferenced, so one left over from an unregistered library does
  // not touch freed memory.
  for (auto& entry : t.libraries) {
    if (entry.second.get() != library) continue;
    // Procedure names match exactly; only library names are folded to lower case.
    auto found = entry.second->procedures.find(name);
    return found == entry.second->procedures.end() ? nullptr : found->second;
  }
  return nullptr;
}

void free_library(LibraryHandle library) {
  if (!library) return;
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  for (auto& entry : t.libraries) {
    // The count stops at zero, and the entry stays loadable until unregister_library removes it.
    if (entry.second.get() == library && entry.second->loads > 0) --entry.second->loads;
  }
}

namespace posix {

void register_library(const std::string& file_name, std::map<std::string, void*> procedures) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  // Registering a name again replaces its record: the load count restarts at zero and handles to
  // the old record no longer match.
  auto library = std::make_shared<Library>();
  library->procedures = std::move(procedures);
  t.libraries[lower(file_name)] = std::move(library);
}

void unregister_library(const std::string& file_name) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  t.libraries.erase(lower(file_name));
}

int library_load_count(const std::string& file_name) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.libraries.find(lower(file_name));
  return it == t.libraries.end() ? 0 : it->second->loads;
}

}  // namespace posix
}  // namespace platform
