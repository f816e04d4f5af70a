// Input: the expression, a zero byte, then the text. Every expression must
// either be refused with RegexError or search and replace within its
// budget; a match must lie inside the text and be found again when the
// search starts at it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "builtins/regex.h"

using zenprs::builtins::Regex;
using zenprs::builtins::RegexBudget;
using zenprs::builtins::RegexError;
using zenprs::builtins::RegexMatch;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t zero = input.find('\0');
  std::string_view pattern = input.substr(0, zero);
  std::string_view text = zero == std::string_view::npos ? std::string_view{} : input.substr(zero + 1);
  try {
    Regex r(pattern);
    RegexBudget budget;
    budget.steps_left = 200000;
    for (std::size_t from = 0; from <= text.size(); from += 1 + text.size() / 4) {
      RegexMatch m;
      if (!r.search(text, from, m, budget)) continue;
      if (m.start < from || m.start > text.size() || m.length > text.size() - m.start) std::abort();
      RegexMatch again;
      if (!r.search(text, m.start, again, budget) || again.start != m.start || again.length != m.length)
        std::abort();
    }
    std::string out = r.replace_all(text, "<>", budget);
    if (out.size() < text.size() && pattern.empty()) std::abort();
  } catch (const RegexError&) {
  }
  return 0;
}
