/*
 * Reads a movie from a line-based text and writes it back. read_movie cuts the text into lines,
 * split makes words of each, and Reader applies them in order: score and member lines set the
 * current item to which later marker, member, property and method lines attach, so their order
 * matters. The first bad line ends the read with its number in the error. write_movie puts out the
 * lines in an order Reader accepts and refuses names and texts that split would cut differently.
 */
#include "movie_file.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace zenhost {
namespace {

// Counting CR as a blank lets files with CR LF line breaks read the same as files with LF.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One line without its comment, split into words; `rest[i]` is the text
// from word i to the end of the line, trailing blanks removed.
struct Line {
  std::vector<std::string> words;
  std::vector<std::string> rest;
};

// A # starts a comment even inside a word, and there is no escape for it. "property s 2 string two
// words # note" gives six words, and rest[4] is "two words". A line with nothing but blanks or a
// comment gives no words.
Line split(std::string_view text) {
  if (auto hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  Line l;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    if (i == text.size()) break;
    std::size_t end = i;
    while (end < text.size() && !blank(text[end])) ++end;
    l.words.emplace_back(text.substr(i, end - i));
    l.rest.emplace_back(text.substr(i));
    i = end;
  }
  return l;
}

// The whole text must be used up, so "1.5x" fails; "inf", "nan" and an overflowing "1e999" fail
// the finite test.
bool real_text(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  return *end == '\0' && std::isfinite(d);
}

bool valid_letters(const std::string& s) {
  for (char c : s)
    if (std::string_view("ircsolw").find(c) == std::string_view::npos) return false;
  return true;
}

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The three words stand for types that value_kind sorts as Integer, Real and String. Other types
// are given by number, so "0x100" means 256. On failure vartype may already be overwritten, so the
// caller must not use it.
bool type_word(std::string_view w, std::int32_t& vartype) {
  if (w == "int") vartype = 3;
  else if (w == "real") vartype = 5;
  else if (w == "string") vartype = 8;
  else return parse_number(w, vartype) && vartype >= 0 && vartype <= 0xFFFF;
  return true;
}

// The reader's state: the item being built and the checks of one line.
class Reader {
 public:
  Reader(MovieFile& out, std::string& error) : out_(out), error_(error) {}

  // Needs at least one word, since w[0] is read at once; read_movie skips lines without any.
  bool line(int number, const Line& l) {
    number_ = number;
    const std::vector<std::string>& w = l.words;
    const std::string& k = w[0];
    std::int32_t v[3] = {0, 0, 0};
    // Reads w without a bound check, so each caller tests w.size() first and relies on || to stop
    // there.
    auto numbers = [&](std::size_t from, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i)
        if (!parse_number(w[from + i], v[i])) return false;
      return true;
    };
    if (k == "movie") {
      if (w.size() != 2 || !numbers(1, 1)) return fail("expected: movie HANDLE");
      out_.model.movie = v[0];
    } else if (k == "score") {
      if (w.size() != 3 || !numbers(2, 1)) return fail("expected: score NAME HANDLE");
      if (out_.model.score_by_name(w[1])) return fail("a second score named " + w[1]);
      if (out_.model.score(v[0])) return fail("a second score with handle " + w[2]);
      score_ = &out_.model.add_score(w[1], v[0]);
      // Without this, a property or method line right after a new score would attach to the last
      // member of the previous score.
      member_ = nullptr;
    } else if (k == "member") {
      if (w.size() != 5 || !numbers(2, 3)) return fail("expected: member NAME HANDLE FRAME CHANNEL");
      if (!score_) return fail("a member needs a score line before it");
      if (out_.model.member(score_->handle, w[1])) return fail("a second member named " + w[1] + " in this score");
      // Handles must be unique over all scores, not just this one, because initial values refer to
      // their member by handle alone.
      if (out_.model.member_by_handle(v[0])) return fail("a second member with handle " + w[2]);
      score_->members.push_back(MemberDef{w[1], v[0], v[1], v[2], {}, {}});
      // Taken anew after each push_back, so it holds even if the container moved its elements.
      member_ = &score_->members.back();
    } else if (k == "property") {
      return property(l);
    } else if (k == "method") {
      if (w.size() < 3 || w.size() > 4 || !numbers(2, 1)) return fail("expected: method NAME ID [LETTERS]");
      if (!member_) return fail("a method needs a member line before it");
      if (member_->method(w[1])) return fail("a second method named " + w[1] + " of this member");
      for (const MethodDef& d : member_->methods)
        if (d.id == v[0]) return fail("a second method with id " + w[2] + " of this member");
      // Three cases: "method Play 21 is" has the letters "is", "method Play 21" reports an empty
      // list, and "method Play 21 -" reports no list at all. write_movie keeps them apart the same
      // way.
      MethodDef m{w[1], v[0], true, ""};
      if (w.size() == 4) {
        if (w[3] == "-")
          m.has_list = false;
        else if (valid_letters(w[3]))
          m.letters = w[3];
        else
          return fail("parameter letters are i r c s o l w, or - for no list reported");
      }
      member_->methods.push_back(m);
    } else if (k == "marker") {
      if (w.size() != 3 || !numbers(2, 1)) return fail("expected: marker NAME FRAME");
      if (!score_) return fail("a marker needs a score line before it");
      // The key is in lower case, so "Mark" and "mark" are one marker. A repeated marker replaces
      // the earlier frame instead of failing.
      score_->markers[lower(w[1])] = v[0];
    } else if (k == "base" || k == "program" || k == "moviefile" || k == "fullname") {
      if (w.size() < 2) return fail("expected: " + k + " NAME");
      // Takes the rest of the line, not one word, so a path may have blanks inside. A repeated
      // item replaces the earlier one.
      MovieLocations& m = out_.locations;
      (k == "base" ? m.base : k == "program" ? m.program : k == "moviefile" ? m.movie_file : m.full_name) = l.rest[1];
    } else {
      return fail("unknown item '" + k + "' (items: movie score member property method marker base moviefile "
                  "program fullname)");
    }
    return true;
  }

 private:
  // The type is 3 (int) when left out. A value is the fifth word, so it can only follow an
  // explicit type. Each check comes before the first push_back, so a refused line adds neither a
  // value nor a property.
  bool property(const Line& l) {
    const std::vector<std::string>& w = l.words;
    std::int32_t id = 0, vartype = 3;
    if (w.size() < 3 || !parse_number(w[2], id)) return fail("expected: property NAME ID [TYPE [VALUE]]");
    if (!member_) return fail("a property needs a member line before it");
    if (member_->property(w[1])) return fail("a second property named " + w[1] + " of this member");
    for (const PropertyDef& p : member_->properties)
      if (p.id == id) return fail("a second property with id " + w[2] + " of this member");
    if (w.size() >= 4 && !type_word(w[3], vartype))
      return fail("property types are int, real, string or an OLE variant type (0 to 65535)");
    if (w.size() >= 5) {
      // Parsed below only to check it; the text itself is stored, so "0x10" stays "0x10". Numbers
      // must be a single word, while a string takes everything up to the end of the line.
      const std::string& value = l.rest[4];
      switch (value_kind(vartype)) {
        case ValueKind::Integer: {
          std::int32_t n;
          if (w.size() != 5 || !parse_number(value, n)) return fail("an integer property's value is a number");
          break;
        }
        case ValueKind::Real:
          if (w.size() != 5 || !real_text(value)) return fail("a real property's value is a number such as 1.5");
          break;
        case ValueKind::String:
          break;
        case ValueKind::Untyped:
          return fail("a value needs the type int, real or string");
      }
      out_.values.push_back(InitialValue{member_->handle, id, vartype, value});
    }
    member_->properties.push_back(PropertyDef{w[1], id, vartype});
    return true;
  }

  // Returns false so that a check can report and leave in one statement. The error reads like "3:
  // expected: movie HANDLE".
  bool fail(const std::string& why) {
    error_ = std::to_string(number_) + ": " + why;
    return false;
  }

  MovieFile& out_;
  std::string& error_;
  ScoreDef* score_ = nullptr;
  MemberDef* member_ = nullptr;
  int number_ = 0;
};

// A name the reader takes back as one word.
bool one_word(const std::string& s) {
  // Must agree with what split treats as a blank or a comment; a character added there has to be
  // refused here too, or written names would read back cut.
  if (s.empty()) return false;
  for (char c : s)
    if (blank(c) || c == '#' || c == '\n' || c == '\0') return false;
  return true;
}

// A text the reader takes back as the rest of a line.
bool rest_of_line(const std::string& s) {
  // Blanks inside are kept by split, but those at the ends are lost, so only the latter are
  // refused.
  if (s.empty() || blank(s.front()) || blank(s.back())) return false;
  for (char c : s)
    if (c == '#' || c == '\n' || c == '\r' || c == '\0') return false;
  return true;
}

}  // namespace

// Decides how a property's value text is checked. An Untyped property may still be declared, but a
// value for it is refused.
ValueKind value_kind(std::int32_t vartype) {
  switch (vartype) {
    case 2: case 3: case 11: case 17: return ValueKind::Integer;
    case 4: case 5: return ValueKind::Real;
    case 8: case 256: return ValueKind::String;
    default: return ValueKind::Untyped;
  }
}

// The same movie that read_movie makes from an empty text.
MovieFile default_movie() {
  MovieFile f;
  f.model.add_score("Main", 1);
  return f;
}

// Takes decimal with an optional minus, or 0x with up to eight digits. Hex gives the 32-bit
// pattern, so "0xFFFFFFFF" is -1, and a sign before it is refused. On failure `out` is left alone.
bool parse_number(std::string_view w, std::int32_t& out) {
  std::uint32_t u = 0;
  if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
    if (w.size() > 10) return false;
    for (char c : w.substr(2)) {
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      u = u * 16 + static_cast<std::uint32_t>(d);
    }
    out = static_cast<std::int32_t>(u);
    return true;
  }
  const bool minus = !w.empty() && w[0] == '-';
  if (minus) w.remove_prefix(1);
  if (w.empty()) return false;
  std::uint64_t n = 0;
  for (char c : w) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested at each digit, so n stays far below the 64-bit limit however long the word is.
    if (n > 2147483648ull) return false;
  }
  if (!minus && n > 2147483647ull) return false;
  // Negated in 64 bits because 2147483648, the size of the lowest value, does not fit in 32 signed
  // bits.
  out = minus ? static_cast<std::int32_t>(-static_cast<std::int64_t>(n)) : static_cast<std::int32_t>(n);
  return true;
}

bool read_movie(std::string_view text, MovieFile& out, std::string& error) {
  // Drops whatever the caller had in `out`. After a failure it holds the items of the lines before
  // the bad one.
  out = MovieFile{};
  Reader reader(out, error);
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank and comment lines count too, so the number in an error matches the line in the file.
    ++number;
    const Line l = split(line);
    if (!l.words.empty() && !reader.line(number, l)) return false;
  }
  // A text without a score line still yields one score to work with.
  if (out.model.scores.empty()) out.model.add_score("Main", 1);
  return true;
}

bool write_movie(const MovieFile& movie, std::string& text, std::string& error) {
  std::ostringstream s;
  auto name = [&](const std::string& n, const char* what) {
    if (one_word(n)) return true;
    error = std::string(what) + " '" + n + "' cannot be written: empty, or a blank or # in it";
    return false;
  };
  s << "movie " << movie.model.movie << '\n';
  for (const ScoreDef& sc : movie.model.scores) {
    if (!name(sc.name, "score name")) return false;
    s << "score " << sc.name << ' ' << sc.handle << '\n';
    for (const auto& [marker, frame] : sc.markers) {
      if (!name(marker, "marker name")) return false;
      s << "marker " << marker << ' ' << frame << '\n';
    }
    for (const MemberDef& m : sc.members) {
      if (!name(m.name, "member name")) return false;
      s << "member " << m.name << ' ' << m.handle << ' ' << m.frame << ' ' << m.channel << '\n';
      for (const PropertyDef& p : m.properties) {
        if (!name(p.name, "property name")) return false;
        s << "property " << p.name << ' ' << p.id << ' ' << p.vartype;
        // The value follows the type, which is written as a number: "property v 1 int 7" comes out
        // as "property v 1 3 7". Only the first value that matches member and property is used.
        for (const InitialValue& v : movie.values) {
          if (v.member != m.handle || v.id != p.id) continue;
          if (!rest_of_line(v.text)) {
            error = "the value of " + m.name + "." + p.name + " cannot be written: empty, blanks at its ends, "
                    "a line break or #";
            return false;
          }
          s << ' ' << v.text;
          break;
        }
        s << '\n';
      }
      for (const MethodDef& d : m.methods) {
        if (!name(d.name, "method name")) return false;
        s << "method " << d.name << ' ' << d.id;
        if (!d.has_list)
          s << " -";
        else if (!d.letters.empty())
          s << ' ' << d.letters;
        s << '\n';
      }
    }
  }
  const MovieLocations& l = movie.locations;
  const std::pair<const char*, const std::string*> places[] = {
      {"base", &l.base}, {"moviefile", &l.movie_file}, {"program", &l.program}, {"fullname", &l.full_name}};
  for (const auto& [item, value] : places) {
    // Left out, because the reader refuses such an item without a name.
    if (value->empty()) continue;
    if (!rest_of_line(*value)) {
      error = std::string(item) + " '" + *value + "' cannot be written: blanks at its ends, a line break or #";
      return false;
    }
    s << item << ' ' << *value << '\n';
  }
  // Assigned only at the end, so a refused movie leaves the caller's text as it was.
  text = s.str();
  return true;
}

}  // namespace zenhost
