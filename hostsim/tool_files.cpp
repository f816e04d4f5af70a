/*
 * Reads a whole input file into memory and words the tools' error lines. read_input checks
 * existence, folder and size before it opens the file, then reads it in chunks; a failing step
 * fills error and returns false.
 */
#include "tool_files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace zenhost {

bool read_input(const std::string& path, const char* what, std::string& bytes, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(fs::u8path(path), ec);
  if (!fs::exists(st)) {
    error = path + ": no such " + what + "; check the name and the folder (relative names start in the "
                   "current folder)";
    return false;
  }
  if (fs::is_directory(st)) {
    error = path + ": is a folder; name the " + std::string(what) + " itself";
    return false;
  }
  const auto too_large = [&] {
    // The shift turns bytes into MiB: 256u << 20 prints as 256.
    error = path + ": over " + std::to_string(kMaxInputBytes >> 20) + " MiB, too large for a " + what +
            "; name the right file";
    return false;
  };
  // When the size cannot be told this check is skipped, and the loop below still keeps the limit.
  if (const std::uintmax_t size = fs::file_size(fs::u8path(path), ec); !ec && size > kMaxInputBytes)
    return too_large();
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in) {
    error = path + ": cannot open the " + what + "; check that you may read it";
    return false;
  }
  bytes.clear();
  char buffer[1 << 16];
  // A short last read fails but still counts its bytes, so the loop tests gcount and not the
  // stream: 70000 bytes arrive as 65536 and then 4464, and the next read gives 0.
  while (in.read(buffer, sizeof buffer), in.gcount() > 0) {
    // The file may grow while it is read.
    if (bytes.size() + static_cast<std::size_t>(in.gcount()) > kMaxInputBytes) return too_large();
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  // The normal end of the file sets the eof and fail bits but not the bad bit, so only a real read
  // error lands here; bytes may then hold part of the file.
  if (in.bad()) {
    error = path + ": reading the " + std::string(what) + " failed part way; check the disk and try again";
    return false;
  }
  return true;
}

std::string compile_error_line(const std::string& path, std::int32_t position, const std::string& message,
                               std::int32_t number) {
  return path + ":" + std::to_string(position) + ": " + (message.empty() ? "(no message)" : message) + " [" +
         std::to_string(number) + "]";
}

}  // namespace zenhost
