/*
 * Loads the numbered base and folder lists from an INI file into the shared state and answers
 * lookups on them. Reading a file also empties the base cache, so that tables of the old
 * configuration are not used under the new one. The getters return pointers into the stored
 * strings, which a later read_ini_file can invalidate.
 */
#include "config.h"

#include <cstring>
#include <string>

#include "platform/file.h"
#include "platform/ini.h"
#include "state.h"

namespace zenkrn::base {
namespace {

constexpr std::size_t kValueBuffer = 128;  // at most 127 characters

}  // namespace

std::int32_t read_ini_file(BaseState& state, const char* file_name) {
  Config& c = state.config;
  if (!file_name || !*file_name) {
    for (auto& b : c.bases) b.reset();
    for (auto& p : c.paths) p.reset();
    state.cache.release_all();
    c.ini_file.reset();
    return 0;
  }
  // A missing file is remembered by name, but the lists and the cache stay as they were.
  if (!platform::file_exists(file_name)) {
    c.ini_file = std::string(file_name);
    return 0;
  }
  bool any = false;
  // Bases named by the old configuration are read afresh on their next use.
  state.cache.release_all();
  for (int i = 0; i < Config::kEntries; ++i) {
    c.bases[i].reset();
    std::string v = platform::read_ini_value(file_name, "ZENTROBasePaths", std::to_string(i).c_str(), kValueBuffer);
    if (!v.empty()) {
      c.bases[i] = std::move(v);
      any = true;
    }
  }
  for (int j = 0; j < Config::kEntries; ++j) {
    c.paths[j].reset();
    std::string v = platform::read_ini_value(file_name, "Paths", std::to_string(j).c_str(), kValueBuffer);
    if (!v.empty()) {
      // find_path joins folder and file name directly, so "C:\Books" is stored as "C:\Books\".
      if (v.back() != '\\') v.push_back('\\');
      c.paths[j] = std::move(v);
      any = true;
    }
  }
  c.ini_file = std::string(file_name);
  return any ? 1 : 0;
}

const char* get_ini_file(const Config& config) { return config.ini_file ? config.ini_file->c_str() : nullptr; }

const char* get_base_name(const Config& config, std::int32_t number) {
  // 257 becomes 1, and -1 becomes 255, which is out of range and gives null.
  const unsigned n = static_cast<std::uint32_t>(number) & 0xFF;
  if (n >= static_cast<unsigned>(Config::kEntries) || !config.bases[n]) return nullptr;
  return config.bases[n]->c_str();
}

const char* configured_base(const Config& config, int number) {
  // Here the whole number counts: 257 gives null, and so does entry 0, which get_base_name does
  // return.
  if (number < 1 || number >= Config::kEntries || !config.bases[number]) return nullptr;
  return config.bases[number]->c_str();
}

bool find_path(const Config& config, const char* file_name, char* buffer) {
  if (!file_name || !buffer) return false;
  for (const auto& p : config.paths) {
    // Folders come from the INI reader, cut to 127 characters; one longer
    // than that (and its backslash) would not fit the caller's buffer.
    if (!p || p->size() > kValueBuffer) continue;
    // Folders are tried from entry 0 upwards, so the lowest number wins when several hold the
    // file.
    std::string candidate = *p + file_name;
    if (!platform::file_exists(candidate.c_str())) continue;
    std::memcpy(buffer, candidate.c_str(), candidate.size() + 1);
    return true;
  }
  return false;
}

}  // namespace zenkrn::base
