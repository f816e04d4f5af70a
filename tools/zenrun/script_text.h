// Script files as the player keeps them: CR LF line breaks. A file written
// with bare LF breaks is read as if it had CR LF (zenrun and the test
// hosts read script files so).
#pragma once
#include <string>

namespace zenrun {

inline std::string with_crlf(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 16);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
    out += s[i];
  }
  return out;
}

}  // namespace zenrun
