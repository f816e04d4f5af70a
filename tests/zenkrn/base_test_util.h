// Helpers shared by the archive base tests: a scratch folder, whole-file
// reads and writes, and the byte layout written out by hand.
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file.h"
#include "zenkrn.h"

namespace basetest {

class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("zbtest-" + std::to_string(platform::process_id()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // Extracted files may have come out read-only.
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
    return out;
  }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A source file in dir; its path.
inline std::string make_source(const TempDir& dir, const std::string& name, const std::string& bytes) {
  const std::string p = dir.file(name);
  write_file(p, bytes);
  return p;
}

// sample.zb in dir: a file base of one.txt ("first"), two.txt (3000 bytes)
// and three.txt, deleted.
inline std::string sample_base(const TempDir& dir) {
  const std::string base = dir.file("sample.zb");
  AddFile(base.c_str(), make_source(dir, "one.txt", "first").c_str(), nullptr);
  AddFile(base.c_str(), make_source(dir, "two.txt", std::string(3000, '2')).c_str(), nullptr);
  AddFile(base.c_str(), make_source(dir, "three.txt", "third").c_str(), nullptr);
  DeleteFile(base.c_str(), "three.txt");
  return base;
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

inline std::int32_t i32_at(const std::string& b, std::size_t at) {
  std::uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(b.at(at + i));
  return static_cast<std::int32_t>(u);
}
inline void put_i32(std::string& b, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
}
inline std::string le32(std::int32_t v) {
  std::string s(4, '\0');
  put_i32(s, 0, v);
  return s;
}
inline double f64_at(const std::string& b, std::size_t at) {
  std::uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(b.at(at + i));
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

// A name as the base stores it.
inline std::string stored(const std::string& plain) {
  std::string s;
  for (char c : plain) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    s.push_back(static_cast<char>(~static_cast<unsigned char>(c)));
  }
  return s;
}

inline TBaseFileInfo entry(std::uint8_t kind, std::int32_t position, std::int32_t size) {
  TBaseFileInfo e;
  e.where = kind;
  e.position = position;
  e.size = size;
  e.slot = 0;
  return e;
}

// A list of generation inputs laid out as the class library's dynamic
// array: the 32-bit element count right in front of the first element.
class SourceList {
 public:
  explicit SourceList(const std::vector<std::pair<std::string, std::int32_t>>& items) {
    for (auto& i : items) names_.push_back(i.first);
    storage_.resize(1 + items.size());  // element 0 only carries the count in its last bytes
    for (std::size_t k = 0; k < items.size(); ++k) {
      storage_[1 + k].name = names_[k].empty() ? nullptr : names_[k].c_str();
      storage_[1 + k].number = items[k].second;
    }
    const std::int32_t len = static_cast<std::int32_t>(items.size());
    std::memcpy(reinterpret_cast<char*>(data()) - 4, &len, 4);
  }
  ZenIndexSource* data() { return storage_.data() + 1; }
  ZenIndexSource& operator[](std::size_t k) { return storage_[1 + k]; }

 private:
  std::vector<std::string> names_;
  std::vector<ZenIndexSource> storage_;
};

}  // namespace basetest
