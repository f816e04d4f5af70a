// The book's configuration: numbered base and folder lists read from its
// INI file.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zenkrn::base {

struct BaseState;

struct Config {
  static constexpr int kEntries = 22;
  std::array<std::optional<std::string>, kEntries> bases;  // base file paths
  std::array<std::optional<std::string>, kEntries> paths;  // folders, ending in a backslash
  std::optional<std::string> ini_file;
};

// 1 when a key of either section was found; no name empties everything.
std::int32_t read_ini_file(BaseState& state, const char* file_name);
const char* get_ini_file(const Config& config);
// Only the low byte of number counts.
const char* get_base_name(const Config& config, std::int32_t number);
// Configured base 1..21 as a path, or null when unset or out of range.
const char* configured_base(const Config& config, int number);
// The first folder + file_name that names an existing file, copied into
// buffer when it fits in buffer_size bytes with its terminator.
// The first folder that holds file_name; the full name goes to buffer,
// which holds a folder (at most 127 characters and the backslash), the
// file name and the terminator.
bool find_path(const Config& config, const char* file_name, char* buffer);

}  // namespace zenkrn::base
