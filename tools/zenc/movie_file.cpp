/*
 * Builds a movie model from its text description, one line at a time. words_of splits the line,
 * the first word selects the item, and to_int and valid_letters check the others. Ownership
 * follows from the order of lines: members and markers join the latest score, properties and
 * methods its latest member. The first bad line ends the parse, with its number in the message.
 */
#include "movie_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace zenc {

namespace {

// Accepts both signed and unsigned 32-bit values, so a handle may be written as 0xFFFFFFFF and is
// stored as -1. Trailing characters and larger numbers are refused.
bool to_int(const std::string& s, std::int32_t& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 0);
  if (errno || *end || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return false;
  out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return true;
}

// A # ends the line even inside a word. The carriage return counts as a blank, so the last word of
// a CR LF line does not keep it. Runs of blanks produce no empty words.
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::string w;
  for (char c : line) {
    if (c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

// Letters may repeat, one per parameter: "ii" describes two. Capitals are refused.
bool valid_letters(const std::string& s) {
  for (char c : s)
    if (std::string("ircsolw").find(c) == std::string::npos) return false;
  return true;
}

}  // namespace

bool parse_movie(const std::string& text, zenhost::MovieModel& model, std::string& error) {
  // The old content is dropped at once, so after an error the model holds only the items read
  // before the bad line.
  model = zenhost::MovieModel();
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    error = std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so the number matches what an editor
    // shows.
    ++number;
    const std::vector<std::string> w = words_of(line);
    if (w.empty()) continue;
    const std::string& item = w[0];
    // Indexes the words without a bounds check; callers test w.size() first and rely on && or ||
    // stopping there.
    auto ints = [&](std::size_t from, std::size_t n, std::int32_t* out) {
      for (std::size_t i = 0; i < n; ++i)
        if (!to_int(w[from + i], out[i])) return false;
      return true;
    };
    std::int32_t v[3] = {0, 0, 0};
    if (item == "movie") {
      if (w.size() != 2 || !ints(1, 1, v)) return fail("expected: movie HANDLE");
      model.movie = v[0];
    } else if (item == "score") {
      if (w.size() != 3 || !ints(2, 1, v)) return fail("expected: score NAME HANDLE");
      model.add_score(w[1], v[0]);
    } else if (item == "member") {
      if (w.size() != 5 || !ints(2, 3, v)) return fail("expected: member NAME HANDLE FRAME CHANNEL");
      if (model.scores.empty()) return fail("member before any score");
      model.scores.back().members.push_back(zenhost::MemberDef{w[1], v[0], v[1], v[2], {}, {}});
    } else if (item == "property") {
      // zenrun's files name the type and give an initial value; the value
      // means nothing to a compile.
      std::int32_t vartype = 3;
      bool ok = w.size() >= 3 && ints(2, 1, v);
      // The type stays 3 when omitted. After a type word, further words are ignored as the value,
      // so "property Caption 1 string Welcome" gives type 8; a numeric type must be the last word.
      if (ok && w.size() >= 4) {
        if (w[3] == "int")
          vartype = 3;
        else if (w[3] == "real")
          vartype = 5;
        else if (w[3] == "string")
          vartype = 8;
        else
          ok = w.size() == 4 && to_int(w[3], vartype);
      }
      if (!ok) return fail("expected: property NAME ID [VARTYPE]");
      // The empty tests come first because back() needs an element. A new score starts without
      // members, so a property right after a score line is refused.
      if (model.scores.empty() || model.scores.back().members.empty()) return fail("property before any member");
      model.scores.back().members.back().properties.push_back(zenhost::PropertyDef{w[1], v[0], vartype});
    } else if (item == "method") {
      if (w.size() < 3 || w.size() > 4 || !ints(2, 1, v)) return fail("expected: method NAME ID [LETTERS]");
      if (model.scores.empty() || model.scores.back().members.empty()) return fail("method before any member");
      // Omitted letters mean a list with no parameters, which differs from "-", where no list is
      // reported.
      zenhost::MethodDef m{w[1], v[0], true, ""};
      if (w.size() == 4) {
        if (w[3] == "-")
          m.has_list = false;
        else if (valid_letters(w[3]))
          m.letters = w[3];
        else
          return fail("parameter letters are i r c s o l w, or - for none reported");
      }
      model.scores.back().members.back().methods.push_back(m);
    } else if (item == "marker") {
      if (w.size() != 3 || !ints(2, 1, v)) return fail("expected: marker NAME FRAME");
      if (model.scores.empty()) return fail("marker before any score");
      std::string name = w[1];
      // Stored in lower case, A to Z only, so "Start" and "start" are one marker, and a later line
      // replaces the frame of an earlier one.
      for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      model.scores.back().markers[name] = v[0];
    } else {
      return fail("unknown item '" + item + "'");
    }
  }
  return true;
}

}  // namespace zenc
