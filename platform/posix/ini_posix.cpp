// Our own reader of INI files, following the rules of the Windows profile
// functions that the win32 build calls.
#include <cstdio>
#include <string>

#include "platform/ini.h"

namespace platform {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool same_text(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

}  // namespace

std::string read_ini_value(const char* file, const char* section, const char* key,
                           std::size_t buffer_size) {
  if (!file || !*file || !section || !key || buffer_size == 0) return std::string();
  std::string local(file);
  for (char& c : local)
    if (c == '\\') c = '/';
  std::FILE* f = std::fopen(local.c_str(), "rb");
  if (!f) return std::string();
  std::string text;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  std::fclose(f);

  const std::string wanted_key = trim(key);
  bool in_section = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      std::size_t close = line.find(']');
      std::string name = trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      in_section = same_text(name, section);
      continue;
    }
    if (!in_section) continue;
    std::size_t eq = line.find('=');
    std::string name = trim(line.substr(0, eq));
    if (!same_text(name, wanted_key.c_str())) continue;
    std::string value = eq == std::string::npos ? std::string() : trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    if (value.size() > buffer_size - 1) value.resize(buffer_size - 1);
    return value;
  }
  return std::string();
}

}  // namespace platform
