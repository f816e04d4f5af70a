/*
 * Turns entries and code blocks into indented text lines on the host's stream and parses them
 * back. Reading rests on ReadLine: FindEntry tests the next non-blank line against a name and
 * rewinds when it is a different one, so a caller can try names in turn. LineValue then cuts the
 * value out of the found line for ValueToInt or ValueIsTrue. The stream position is the only state
 * kept between reads, and the separator WriteProp puts out must match what LineValue skips.
 */
#include "proptext/prop_text.h"

#include <cctype>
#include <cstring>
#include <limits>

#include "variants.h"
#include "platform/ansi_text.h"
#include "zenprs.h"

namespace lxclient::proptext {

namespace {

constexpr char kCrLf[] = "\r\n";
// Reads go in small pieces and the position is set back past the CR, so
// the stream never has to be read beyond the line by much.
constexpr std::size_t kChunk = 64;

// A level of zero or below gives no indentation; the test keeps a negative level from turning into
// a huge size.
std::string indentation(const TextState& state) {
  return std::string(state.level > 0 ? static_cast<std::size_t>(state.level) : 0, ' ');
}

// The value text of an entry, or false when the type is not written.
bool value_text(const VARIANT& value, std::string& text) {
  switch (value.vt) {
    case VT_I2: text = std::to_string(value.iVal); return true;
    case VT_I4: text = std::to_string(value.lVal); return true;
    case VT_UI1: text = std::to_string(value.bVal); return true;
    case VT_R4:
    // Floating values are written as whole numbers through a conversion to VT_I4, so the fraction
    // is lost. A value that does not convert gives no entry at all.
    case VT_R8: {
      VARIANT rounded;
      platform::variant_init(&rounded);
      if (platform::variant_change_type(&rounded, &value, 0, VT_I4) < 0) return false;
      text = std::to_string(rounded.lVal);
      return true;
    }
    case VT_BSTR: text = platform::bstr_to_ansi(value.bstrVal); return true;
    case kAnsiStringVariant: text = value.pcVal ? value.pcVal : ""; return true;
    case VT_BOOL: text = value.boolVal ? "True" : "False"; return true;
    default: return false;
  }
}

}  // namespace

std::string expected(std::string_view name) {
  std::string out = "\"";
  out.append(name);
  out += "\" expected!";
  return out;
}

bool WriteLine(HostStream& stream, const TextState& state, std::string_view text) {
  std::string line = indentation(state);
  line.append(text);
  line += kCrLf;
  return stream.write(line);
}

int WriteProp(HostStream& stream, const TextState& state, const char* name, const VARIANT& value) {
  std::string text;
  // The value is converted before anything goes out, so an unsupported type leaves no half-written
  // line.
  if (!value_text(value, text)) return 0;
  std::string line = name ? name : "";
  // LineValue skips exactly the colon and one space, so this separator cannot change on its own.
  line += " : ";
  line += text;
  return WriteLine(stream, state, line) ? 1 : 0;
}

// For the source "abc" at level 1 the lines are " Name", " {Length : 3", "abc" and " }". The
// length counts the source bytes only, not the CR LF written after them; ReadCode passes over that
// CR LF as a blank line while looking for the closing brace. After a failed write the remaining
// pieces are skipped.
int WriteCode(HostStream& stream, TextState& state, const char* name, TCodeObject* code) {
  const char* source = nullptr;
  GetSource(code, &source);
  if (!source) return 0;
  const std::size_t length = std::strlen(source);
  bool ok = WriteLine(stream, state, name ? name : "");
  ok = ok && WriteLine(stream, state, "{Length : " + std::to_string(length));
  const int saved = state.level;
  state.level = 0;  // the source goes out exactly as stored
  ok = ok && stream.write(source, length) && stream.write(kCrLf);
  state.level = saved;
  ok = ok && WriteLine(stream, state, "}");
  return ok ? 1 : 0;
}

int ReadLine(HostStream& stream, std::string& line) {
  line.clear();
  const std::int64_t start = stream.position();
  if (start < 0) return 0;
  char chunk[kChunk];
  bool any = false;
  for (;;) {
    const std::size_t n = stream.read(chunk, sizeof chunk);
    if (n == 0) break;
    // Tells an empty line from the end of the stream: both leave line empty, but only the end has
    // read no bytes.
    any = true;
    if (const void* cr = std::memchr(chunk, '\r', n)) {
      line.append(chunk, static_cast<const char*>(cr) - chunk);
      // Past the CR, then the byte after it (the LF) unseen; at the end of
      // the stream the read takes nothing.
      stream.seek(start + static_cast<std::int64_t>(line.size()) + 1);
      stream.read(chunk, 1);
      return 1;
    }
    line.append(chunk, n);
  }
  return any ? 1 : 0;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// Blank lines before a match are consumed with it. In "Left : 10" the part before the colon,
// trimmed, is compared with name, so indentation does not matter, but case does.
int FindEntry(HostStream& stream, std::string& line, std::string_view name) {
  const std::int64_t start = stream.position();
  int answer = kOnlyBlank;
  while (answer == kOnlyBlank && stream.remaining() > 0) {
    if (!ReadLine(stream, line)) {
      answer = kNotFound;
      break;
    }
    const std::string_view whole = line;
    const std::size_t colon = whole.find(':');
    if (colon != std::string_view::npos) {
      answer = Trim(whole.substr(0, colon)) == name ? kFound : kNotFound;
    } else {
      const std::string_view trimmed = Trim(whole);
      answer = trimmed.empty() ? kOnlyBlank : trimmed == name ? kFound : kNotFound;
    }
  }
  // Goes back to before the skipped blank lines too, so the next probe sees the same input.
  if (answer == kNotFound && start >= 0) stream.seek(start);
  return answer;
}

std::string LineValue(std::string_view line) {
  const std::size_t colon = line.find(':');
  // In "Left : 10" the colon is at 5 and the value starts at 7. "Left :" has size 6, so 7 lies
  // past its end and substr would throw; such a line gives an empty value.
  if (colon == std::string_view::npos || colon + 2 > line.size()) return std::string();
  return std::string(line.substr(colon + 2));
}

bool ValueIsTrue(std::string_view value) {
  const std::string_view t = Trim(value);
  if (t.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (std::toupper(static_cast<unsigned char>(t[i])) != "TRUE"[i]) return false;
  return true;
}

// Leading spaces and one sign are accepted; trailing spaces, a lone sign or an empty text are not.
// On failure out keeps its old value.
bool ValueToInt(std::string_view value, std::int32_t& out, std::string* error) {
  std::string_view t = value;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  std::int64_t n = 0;
  bool ok = !t.empty();
  for (char c : t) {
    // The limit is tested before the multiplication, so n stays far inside 64 bits however many
    // digits follow. It is one above the 32-bit maximum so that "-2147483648" gets through; the
    // same digits without the minus fail the range test below.
    if (c < '0' || c > '9' || n > std::numeric_limits<std::int32_t>::max() + std::int64_t{1}) {
      ok = false;
      break;
    }
    n = n * 10 + (c - '0');
  }
  if (negative) n = -n;
  if (ok && n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max()) {
    out = static_cast<std::int32_t>(n);
    return true;
  }
  if (error) *error = "'" + std::string(value) + "' is not a valid integer value";
  return false;
}

// Tries the length form first; since a failed probe rewinds, the brace form is then tested on the
// same line. An answer of 0 leaves the stream where reading stopped, not at the start of the
// block.
int ReadCode(HostStream& stream, std::int32_t owner, const char* name, std::string& error, std::int32_t movie,
             std::int32_t score, TCodeObject** code, std::string& text) {
  text.clear();
  std::string line;
  if (FindEntry(stream, line, name ? name : "") != kFound) return 1;
  if (FindEntry(stream, line, "{Length") == kFound) {
    std::int32_t length = 0;
    if (!ValueToInt(LineValue(line), length, &error)) return 0;
    // A length beyond the bytes left cannot be followed by the closing
    // brace; nothing is read (the length may be huge).
    if (length < 0 || length > stream.remaining()) {
      error = kCloseBraceExpected;
      return 0;
    }
    text.resize(static_cast<std::size_t>(length));
    if (length > 0 && stream.read(&text[0], text.size()) != text.size()) {
      error = kCloseBraceExpected;
      return 0;
    }
    if (FindEntry(stream, line, "}") != kFound) {
      error = kCloseBraceExpected;
      return 0;
    }
  } else if (FindEntry(stream, line, "{") == kFound) {
    bool closed = false;
    bool first = true;
    // Lines keep their indentation and are joined with CR LF, with none after the last. The first
    // line that is only a closing brace ends the block.
    while (ReadLine(stream, line)) {
      if (Trim(line) == "}") {
        closed = true;
        break;
      }
      if (!first) text += kCrLf;
      text += line;
      first = false;
    }
    if (!closed) {
      error = kErrorReadingCode;
      return 0;
    }
  } else {
    error = kOpenBraceExpected;
    return 0;
  }
  // The compiler takes a zero-terminated source: a zero byte inside would
  // cut the code short without a word.
  if (text.find('\0') != std::string::npos) {
    error = kErrorReadingCode;
    return 0;
  }
  CreateParseModule(owner, text.c_str(), code, movie, score);
  return 1;
}

bool SameText(const char* a, const char* b) {
  a = a ? a : "";
  b = b ? b : "";
  for (;; ++a, ++b) {
    // When one text ends first, its zero differs from the other's character, so neither pointer
    // runs past its end. The casts matter because tolower is undefined for negative char values.
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    if (!*a) return true;
  }
}

}  // namespace lxclient::proptext
