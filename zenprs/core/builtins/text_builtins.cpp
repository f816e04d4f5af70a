// Text functions: cutting, trimming, case, searching (plain, wildcard list
// and regular expression), characters, and numbers as text.
#include <cstring>
#include <new>
#include <string>

#include "builtins/builtins.h"
#include "builtins/number_text.h"
#include "builtins/regex.h"
#include "interp/run_time_error.h"
#include "platform/locale_format.h"
#include "platform/variant.h"

namespace zenprs::builtins {
namespace {

using interp::Text;

constexpr std::size_t kMaxText = 0x7fffffff - 64;  // what a script string can hold

// The view borrows the value's own characters, so it must not be used after that value changes or
// goes away.
std::string_view text_of(const TValue& v) { return v.text.view(); }

// The sign is tested before the cast to unsigned, where a negative count would turn into a huge
// one. With size 5, a count of -3 gives 0, 2 gives 2 and 9 gives 5.
std::size_t clamp_count(std::int64_t n, std::size_t size) {
  return n <= 0 ? 0 : (static_cast<std::uint64_t>(n) < size ? static_cast<std::size_t>(n) : size);
}

// Blank means every byte up to the space, so tabs, line ends and zero bytes count too. Without the
// unsigned cast, bytes from 128 up could be negative and be trimmed as well.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

void left(BuiltinContext&, Args a, TValue& r) {
  std::string_view s = text_of(a[0]);
  set_string(r, s.substr(0, clamp_count(whole_arg(a[1].number), s.size())));
}

// Clamping first keeps the subtraction from wrapping below zero. For "hello" and 2 the cut starts
// at 5 - 2 = 3 and gives "lo"; a count above 5 gives the whole text.
void right(BuiltinContext&, Args a, TValue& r) {
  std::string_view s = text_of(a[0]);
  set_string(r, s.substr(s.size() - clamp_count(whole_arg(a[1].number), s.size())));
}

// Offsets count from 1. An offset below 1 is moved to 1 without shortening the length, so
// mid("hello", -2, 3) gives "hel".
void mid(BuiltinContext&, Args a, TValue& r) {
  std::string_view s = text_of(a[0]);
  std::int64_t offset = whole_arg(a[1].number);
  std::int64_t length = whole_arg(a[2].number);
  if (offset < 1) offset = 1;
  // Rejecting offsets past the end here is what keeps the substr below from throwing.
  if (length <= 0 || static_cast<std::uint64_t>(offset) > s.size()) {
    set_string(r, {});
    return;
  }
  // The length is clamped against what remains instead of adding offset and length, a sum that
  // could overflow.
  std::string_view rest = s.substr(static_cast<std::size_t>(offset - 1));
  set_string(r, rest.substr(0, clamp_count(length, rest.size())));
}

std::string_view trim_left(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && is_blank(s[i])) ++i;
  return s.substr(i);
}

// The test n > 0 comes first because n is unsigned: on an empty or all-blank text, n - 1 would
// wrap and index far outside it.
std::string_view trim_right(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && is_blank(s[n - 1])) --n;
  return s.substr(0, n);
}

void trim(BuiltinContext&, Args a, TValue& r) { set_string(r, trim_right(trim_left(text_of(a[0])))); }
void ltrim(BuiltinContext&, Args a, TValue& r) { set_string(r, trim_left(text_of(a[0]))); }
void rtrim(BuiltinContext&, Args a, TValue& r) { set_string(r, trim_right(text_of(a[0]))); }

// Shifts the 26 ASCII letters and leaves accented and other bytes as they are. Turning 'c' into
// upper case computes 99 - 97 + 65 = 67, which is 'C'.
template <char From, char To>
void change_case(BuiltinContext&, Args a, TValue& r) {
  Text t = a[0].text;
  if (!t.empty()) {
    char* p = t.writable_data();
    for (std::size_t i = 0; i < t.size(); ++i)
      if (p[i] >= From && p[i] <= From + 25) p[i] = static_cast<char>(p[i] - From + To);
  }
  r.text = std::move(t);
  r.kind = ValueKind::String;
}

void strlen_(BuiltinContext&, Args a, TValue& r) { set_integer(r, static_cast<double>(a[0].text.size())); }

// An empty Find gives 0; without the special case, the library search would match at the start and
// give 1. For "lo" in "hello" the index is 3 and the result 4.
void pos(BuiltinContext&, Args a, TValue& r) {
  std::string_view find = text_of(a[0]), source = text_of(a[1]);
  std::size_t at = find.empty() ? std::string_view::npos : source.find(find);
  set_integer(r, at == std::string_view::npos ? 0 : static_cast<double>(at + 1));
}

// The wildcard list: every `*` of ",list," is replaced, leftmost first, by
// the part of Find its pattern leaves open; then ",Find," is looked up.
// The list is rewritten in one pass over the original characters, which is
// what rewriting the leftmost remaining `*` again and again amounts to when
// Find holds no `*`; a `*` inside Find is thus taken as a plain character
// instead of being rewritten without end.
void posx(BuiltinContext&, Args a, TValue& r) {
  std::string_view find = text_of(a[0]), source = text_of(a[1]);
  std::string list;
  list.reserve(source.size() + 2);
  // The commas added at both ends let the final search for ",Find," match whole entries, including
  // the first and the last.
  list += ',';
  list.append(source);
  list += ',';
  std::string out;
  std::size_t after_comma = 0;  // where the pattern now being written began in `out`
  auto append = [&](std::string_view piece) {
    // Written as a subtraction so the test itself cannot overflow; out.size() stays within
    // kMaxText because every append goes through this check.
    if (piece.size() > kMaxText - out.size()) throw std::bad_alloc();
    std::size_t comma = piece.rfind(',');
    // Text taken from Find may hold commas as well, and such a comma also starts a new pattern.
    if (comma != std::string_view::npos) after_comma = out.size() + comma + 1;
    out.append(piece);
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] != '*') {
      append(list.substr(i, 1));
      continue;
    }
    // The list ends with a comma, so a `*` is never its last character.
    if (list[i + 1] == ',') {
      // A `*` that ends its pattern stands for what follows the characters already written. With
      // Find "readme.txt" and "read*", the prefix is 4 and "me.txt" is added; a prefix as long as
      // Find or longer adds nothing.
      std::size_t prefix = out.size() - after_comma;
      append(prefix < find.size() ? find.substr(prefix) : std::string_view{});
    } else {
      // Otherwise the characters up to the next comma are the suffix, and Find without that many
      // last characters is added. For "*.txt" the suffix is 4, so "readme.txt" gives "readme" and
      // the following characters complete the entry.
      std::size_t suffix = list.find(',', i + 1) - (i + 1);
      append(find.substr(0, suffix < find.size() ? find.size() - suffix : 0));
    }
  }
  std::string wanted;
  wanted.reserve(find.size() + 2);
  wanted += ',';
  wanted.append(find);
  wanted += ',';
  std::size_t at = out.find(wanted);
  // The position counts in the rewritten list, not in the script's own. "a.txt" in "*.c,*.txt"
  // becomes ",a.t.c,a.txt,", where the match is at 6 and the result is 7.
  set_integer(r, at == std::string::npos ? 0 : static_cast<double>(at + 1));
}

// A malformed expression or an exhausted step budget ends the run with the
// engine's message.
Regex compile(std::string_view pattern) {
  try {
    return Regex(pattern);
  } catch (const RegexError& e) {
    // Nothing is returned after this call, so the function relies on it not coming back.
    interp::raise_other_error(e.what());
  }
}

void find(BuiltinContext&, Args a, TValue& r) {
  std::string_view source = text_of(a[1]);
  std::int64_t start = whole_arg(a[2].number);
  // The pattern is compiled before the start position is checked, so a malformed one ends the run
  // even when the start lies past the end.
  Regex expression = compile(text_of(a[0]));
  if (start < 1) start = 1;
  // A start just past the last character is still searched, since an expression that matches the
  // empty text can match there.
  if (static_cast<std::uint64_t>(start) > source.size() + 1) {
    set_integer(r, 0);
    return;
  }
  RegexBudget budget;
  RegexMatch m;
  bool found;
  try {
    found = expression.search(source, static_cast<std::size_t>(start - 1), m, budget);
  } catch (const RegexError& e) {
    interp::raise_other_error(e.what());
  }
  set_integer(r, found ? static_cast<double>(m.start + 1) : 0);
}

void replace(BuiltinContext&, Args a, TValue& r) {
  Regex expression = compile(text_of(a[0]));
  RegexBudget budget;
  std::string out;
  try {
    // The script passes Find, Replace, Source, while replace_all takes the source before the
    // replacement, hence a[2] ahead of a[1].
    out = expression.replace_all(text_of(a[2]), text_of(a[1]), budget);
  } catch (const RegexError& e) {
    interp::raise_other_error(e.what());
  }
  set_string(r, out);
}

void fillchar(BuiltinContext&, Args a, TValue& r) {
  std::int64_t count = whole_arg(a[0].number);
  std::string_view value = text_of(a[1]);
  // Nothing to repeat gives nothing.
  if (count <= 0 || value.empty()) {
    set_string(r, {});
    return;
  }
  // Checked before the count is narrowed to size_t, which could otherwise cut a huge count down to
  // a small one.
  if (static_cast<std::uint64_t>(count) > kMaxText) throw std::bad_alloc();
  Text t = Text::with_length(static_cast<std::size_t>(count));
  // Only the first character of the value is repeated: a count of 3 with "ab" gives "aaa".
  std::memset(t.writable_data(), value[0], static_cast<std::size_t>(count));
  r.text = std::move(t);
  r.kind = ValueKind::String;
}

void ord(BuiltinContext&, Args a, TValue& r) {
  std::string_view s = text_of(a[0]);
  // The unsigned cast makes byte E9 give 233 instead of -23. An empty text gives 0, the same as a
  // zero character.
  set_integer(r, s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}

void chr(BuiltinContext&, Args a, TValue& r) {
  // Codes wrap at 256, so 321 gives 'A' (65).
  const char c = static_cast<char>(low32_arg(a[0].number) & 0xff);
  set_string(r, std::string_view(&c, 1));
}

// Writes with the locale's decimal separator, the same one num passes to its parser.
void str(BuiltinContext&, Args a, TValue& r) {
  set_string(r, format_general(a[0].number, platform::decimal_separator()));
}

void hex(BuiltinContext&, Args a, TValue& r) {
  auto bits = static_cast<std::uint32_t>(low32_arg(a[0].number));
  static const char digits[] = "0123456789ABCDEF";
  char buffer[8];
  int n = 0;
  // The body runs at least once, so 0 gives "0". Digits fill the buffer from its end: 255 writes
  // 'F' at 7 and then at 6, leaving n = 2. Because bits is unsigned, shifting brings in zeros and
  // at most eight digits are written.
  do {
    buffer[7 - n++] = digits[bits & 15];
    bits >>= 4;
  } while (bits != 0);
  set_string(r, std::string_view(buffer + 8 - n, static_cast<std::size_t>(n)));
}

void num(BuiltinContext&, Args a, TValue& r) {
  double value = 0;
  // Text that is not a number ends the run with a message; it does not count as 0.
  if (!parse_number(text_of(a[0]), platform::decimal_separator(), value))
    interp::raise_other_error(not_a_number_message(text_of(a[0])));
  set_integer(r, value);  // Integer even when the text had a fraction
}

void stringtowide(BuiltinContext&, Args a, TValue& r) {
  Text source = a[0].text;
  VARIANT v;
  platform::variant_init(&v);
  v.vt = VT_BSTR;
  v.bstrVal = interp::widen_to_bstr(source.view());
  // Tested before r is touched, so a failed allocation leaves the result as it was.
  if (!v.bstrVal) throw std::bad_alloc();
  r.variant.take(v);
  // The result carries both forms, the wide string in the variant and the original bytes in text;
  // widetostring and debugprint read the variant.
  r.text = std::move(source);
  r.kind = ValueKind::WideString;
}

void widetostring(BuiltinContext&, Args a, TValue& r) {
  // Accepts a BSTR held directly or by reference, the latter only if its pointer is set. Any other
  // variant type gives an empty string.
  const VARIANT& v = a[0].variant.get();
  Text t;
  if (v.vt == VT_BSTR)
    t = interp::narrow_bstr(v.bstrVal);
  else if (v.vt == (VT_BSTR | VT_BYREF) && v.pbstrVal)
    t = interp::narrow_bstr(*v.pbstrVal);
  r.text = std::move(t);
  r.kind = ValueKind::String;
}

using namespace rows;

// The letter groups follow the order of the parameters, and the handlers read a[0], a[1] and so on
// by position, so a row and its handler must change together.
constexpr Routine kRows[] = {
    common(102, "right", "(Source : String; Length : Integer) : String", "s,i", S)
        .runs(&right),
    common(103, "left", "(Source : String; Length : Integer) : String", "s,i", S)
        .runs(&left),
    common(104, "trim", "(Source : String) : String", "s", S)
        .runs(&trim),
    common(105, "ltrim", "(Source : String) : String", "s", S)
        .runs(&ltrim),
    common(106, "rtrim", "(Source : String) : String", "s", S)
        .runs(&rtrim),
    common(107, "str", "(Number : Integer) : String", "i", S)
        .runs(&str),
    common(108, "mid", "(Source : String; Offset : Integer; Length : Integer) : String", "s,i,i", S)
        .runs(&mid),
    common(109, "ucase", "(Source : String) : String", "s", S)
        .runs(&change_case<'a', 'A'>),
    common(110, "lcase", "(Source : String) : String", "s", S)
        .runs(&change_case<'A', 'a'>),
    common(111, "num", "(Source : String) : Integer", "s", I)
        .runs(&num),
    common(112, "ord", "(Source : Char/String) : Integer", "cs", I)
        .runs(&ord),
    common(113, "chr", "(Source : Integer/Real) : String", "ir", S)
        .runs(&chr),
    common(122, "fillchar", "(Count : Integer/Real; Value : Char/String) : String", "ir,cs", S)
        .runs(&fillchar),
    common(124, "strlen", "(Source : String) : Integer", "s", I)
        .runs(&strlen_),
    common(125, "pos", "(Find : String; Source : String) : Integer", "s,s", I)
        .runs(&pos),
    common(201, "stringtowide", "(Source : String) : WideString", "s", W)
        .runs(&stringtowide),
    common(209, "posx", "(Find : String; Source : String) : Integer", "s,s", I)
        .runs(&posx),
    common(213, "hex", "(Number : Integer) : String", "i", S)
        .runs(&hex),
    common(214, "widetostring", "(Source : WideString) : String", "w", S)
        .runs(&widetostring),
    common(227, "replace", "(Find : String; Replace : String; Source : String) : String", "s,s,s", S)
        .runs(&replace),
    common(228, "find", "(Find : String; Source : String; StartPos : Integer) : Integer", "s,s,i", I)
        .runs(&find),
};

}  // namespace

RoutineList text_routines() { return list_of(kRows); }

}  // namespace zenprs::builtins
