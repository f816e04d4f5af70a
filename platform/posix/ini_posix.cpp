// Our own reader of INI files, following the rules of the Windows profile
// functions that the win32 build calls.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file.h"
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

// Folds ASCII letters only; other bytes must be equal. The loop stops at the shorter text, so the
// last test demands that both ended: "Key" does not match "Keys".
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

// Scans the file once and returns the first matching key's value. An empty result stands for a
// missing file, section or key as well as for an empty value, so callers cannot tell these apart.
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
    // Step on before any continue below, or a skipped line would be read for ever. After the last
    // line this passes the end and stops the loop.
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      std::size_t close = line.find(']');
      // For "[ab]" close is 3 and the count 2, giving "ab"; without a closing bracket the rest of
      // the line is the name.
      std::string name = trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      in_section = same_text(name, section);
      continue;
    }
    if (!in_section) continue;
    std::size_t eq = line.find('=');
    std::string name = trim(line.substr(0, eq));
    if (!same_text(name, wanted_key.c_str())) continue;
    std::string value = eq == std::string::npos ? std::string() : trim(line.substr(eq + 1));
    // One pair of equal quotes comes off; the length test keeps a lone quote from counting as both
    // ends.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    // buffer_size counts a terminator, as for a C buffer: with 5, "abcdef" is cut to "abcd". Zero
    // was refused above, so the subtraction cannot wrap.
    if (value.size() > buffer_size - 1) value.resize(buffer_size - 1);
    return value;
  }
  return std::string();
}

namespace {

std::string section_name(const std::string& line) {
  std::size_t close = line.find(']');
  return trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

}  // namespace

// Loads the file as lines, replaces or adds one entry and writes everything back. A missing file
// leaves the list empty, so the section and entry start a new one.
bool write_ini_value(const char* file, const char* section, const char* key, const char* value) {
  if (!file || !*file || !section || !key) return false;
  std::string local(file);
  for (char& c : local)
    if (c == '\\') c = '/';
  std::vector<std::string> lines;
  if (std::FILE* f = std::fopen(local.c_str(), "rb")) {
    std::string text;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    std::fclose(f);
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      // The output adds CRLF itself; a kept '\r' would be doubled.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      pos = end + 1;
    }
  }
  const std::string entry = trim(key) + "=" + (value ? value : "");
  std::size_t at = lines.size();  // the wanted section's header
  for (std::size_t i = 0; i < lines.size() && at == lines.size(); ++i) {
    std::string t = trim(lines[i]);
    if (!t.empty() && t[0] == '[' && same_text(section_name(t), section)) at = i;
  }
  if (at == lines.size()) {
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(entry);
  } else {
    // With the header at 3, entries at 4 and 5, a blank line at 6 and the next header at 7, this
    // ends as 6, so the new entry goes before the blank line.
    std::size_t insert = at + 1;  // after the section's last non-empty line
    bool done = false;
    for (std::size_t i = at + 1; i < lines.size(); ++i) {
      std::string t = trim(lines[i]);
      if (!t.empty() && t[0] == '[') break;
      if (t.empty() || t[0] == ';') {
        if (!t.empty()) insert = i + 1;
        continue;
      }
      insert = i + 1;
      if (same_text(trim(t.substr(0, t.find('='))), trim(key).c_str())) {
        lines[i] = entry;
        done = true;
        break;
      }
    }
    if (!done) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert), entry);
  }
  // The new text goes to a file beside the old one and replaces it whole.
  std::string temp = local + ".~" + std::to_string(process_id());
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) return false;
  bool ok = true;
  for (const std::string& line : lines) ok = ok && std::fprintf(out, "%s\r\n", line.c_str()) >= 0;
  // fclose comes first so that it runs even after a failed write; buffered text may reach the file
  // only here, so its result counts.
  ok = std::fclose(out) == 0 && ok;
  if (!ok || !replace_file(temp.c_str(), local.c_str(), false)) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
