/*
 * Parses a line-based movie description into a model, a list of initial property values and the
 * movie's locations. Entries depend on their order: the latest score takes the members and markers
 * that follow, and the latest member takes the properties and methods. The first bad line ends the
 * parse with its number in the message, and what was read before it stays in the output.
 */
#include "movie_file.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace zenrun {
namespace {

bool to_int(const std::string& s, std::int32_t& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // The whole word must be a number in 32-bit range: "12x" fails on *end, 3000000000 on the range,
  // and a value too long even for 64 bits on errno.
  if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace

MovieFile default_movie() {
  MovieFile f;
  f.model.movie = 1;
  f.model.add_score("Main", 1);
  return f;
}

bool parse_movie(const std::string& text, MovieFile& out, std::string& error) {
  out = MovieFile{};
  out.model.movie = 1;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  zenhost::ScoreDef* score = nullptr;
  zenhost::MemberDef* member = nullptr;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // A # starts a comment anywhere in a line, even inside a value or name: "base a#b" names "a".
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    const std::string& k = w[0];
    std::int32_t a = 0, b = 0, c = 0;
    if (k == "movie") {
      if (w.size() != 2 || !to_int(w[1], a)) return fail("movie HANDLE");
      out.model.movie = a;
    } else if (k == "score") {
      if (w.size() != 3 || !to_int(w[2], a)) return fail("score NAME HANDLE");
      score = &out.model.add_score(w[1], a);
      // Without this, a property or method line right after a new score would go to a member of
      // the previous score.
      member = nullptr;
    } else if (k == "member") {
      if (!score) return fail("a member needs a score before it");
      if (w.size() != 5 || !to_int(w[2], a) || !to_int(w[3], b) || !to_int(w[4], c))
        return fail("member NAME HANDLE FRAME CHANNEL");
      score->members.push_back(zenhost::MemberDef{w[1], a, b, c, {}, {}});
      member = &score->members.back();
    } else if (k == "property") {
      if (!member) return fail("a property needs a member before it");
      if (w.size() < 4 || !to_int(w[2], a)) return fail("property NAME ID int|real|string [VALUE]");
      // 0 stands for an unknown type word and is refused on the next line.
      std::int32_t vt = w[3] == "int" ? 3 : w[3] == "real" ? 5 : w[3] == "string" ? 8 : 0;
      if (!vt) return fail("property types are int, real and string");
      member->properties.push_back(zenhost::PropertyDef{w[1], a, vt});
      if (w.size() > 4) {
        // The value is rebuilt from words, so a run of spaces or tabs inside it becomes one space.
        // It is stored as text and not checked against the type here.
        std::string value = w[4];
        for (std::size_t i = 5; i < w.size(); ++i) value += " " + w[i];
        out.values.push_back(InitialValue{member->handle, a, vt, value});
      }
    } else if (k == "method") {
      if (!member) return fail("a method needs a member before it");
      if ((w.size() != 3 && w.size() != 4) || !to_int(w[2], a)) return fail("method NAME ID [LETTERS]");
      member->methods.push_back(zenhost::MethodDef{w[1], a, true, w.size() == 4 ? w[3] : ""});
    } else if (k == "marker") {
      if (!score) return fail("a marker needs a score before it");
      if (w.size() != 3 || !to_int(w[2], a)) return fail("marker NAME FRAME");
      std::string name = w[1];
      // Marker names are stored in ASCII lower case, so "Start" and "START" are the same marker
      // and the later line sets its frame.
      for (char& ch : name)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      score->markers[name] = a;
    } else if (k == "base" || k == "program" || k == "moviefile" || k == "fullname") {
      // The rest of the line, spaces included, is the name.
      if (w.size() < 2) return fail(k + " NAME");
      // The search for the name starts after the keyword, so "base base" finds the second word and
      // not the keyword itself.
      std::string name = line.substr(line.find(w[1], line.find(k) + k.size()));
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r')) name.pop_back();
      MovieLocations& l = out.locations;
      (k == "base" ? l.base : k == "program" ? l.program : k == "moviefile" ? l.movie_file : l.full_name) = name;
    } else {
      return fail("unknown entry \"" + k + "\"");
    }
  }
  // A description without a score line gets the same score as default_movie().
  if (out.model.scores.empty()) out.model.add_score("Main", 1);
  return true;
}

}  // namespace zenrun
