/*
 * Converts between numbers and the text scripts see, with the decimal separator chosen by the
 * caller. parse_number tries the whole-number reading first and then the floating one, so
 * 3000000000, too big for 32 bits, is still read as a real. Both parsers write their output only
 * on success. format_general lays out the text itself from the digits and exponent of a scientific
 * form, so the C locale plays no part.
 */
#include "builtins/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace zenprs::builtins {
namespace {

// Serves both as the number of digits written and as the longest whole part before the exponent
// form takes over, so a change moves both.
constexpr int kPrecision = 15;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool parse_whole(std::string_view t, double& out) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i >= t.size()) return false;
  if (t[i] == '$') {
    ++i;
    // Eight digits at most, leading zeros included, so the 32-bit value cannot overflow.
    if (i >= t.size() || t.size() - i > 8) return false;
    std::uint32_t value = 0;
    for (; i < t.size(); ++i) {
      int d = hex_value(t[i]);
      if (d < 0) return false;
      value = value * 16 + static_cast<std::uint32_t>(d);
    }
    // Hexadecimal fills the 32 bits: $FFFFFFFF is -1.
    std::int64_t v = static_cast<std::int32_t>(value);
    // The sign applies after the wrap, so -$FFFFFFFF is 1. Negating in 64 bits keeps -$80000000
    // from overflowing.
    out = static_cast<double>(negative ? -v : v);
    return true;
  }
  std::int64_t value = 0;
  for (; i < t.size(); ++i) {
    if (!is_digit(t[i])) return false;
    value = value * 10 + (t[i] - '0');
    // Lets 2147483648 through because the sign is applied later: with a minus it is the smallest
    // integer, without one it is refused below. Stopping here also keeps long digit runs from
    // overflowing the 64-bit value.
    if (value > 2147483648LL) return false;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return false;
  out = static_cast<double>(value);
  return true;
}

bool parse_float(std::string_view t, char separator, double& out) {
  std::size_t i = 0, n = t.size();
  while (i < n && t[i] == ' ') ++i;
  while (n > i && t[n - 1] == ' ') --n;
  std::string plain;  // the number with '.' as its separator, for from_chars
  bool negative = false;
  // Kept apart from the collected text because from_chars accepts no leading plus; the sign is
  // applied at the end.
  if (i < n && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int digits = 0;
  // Decimal exponent of the first significant digit, to tell overflow from
  // underflow when the value is out of range.
  long magnitude = 0;
  bool significant = false;
  for (; i < n && is_digit(t[i]); ++i, ++digits) {
    plain += t[i];
    // Leading zeros do not count: 00123 gives magnitude 3, and 0.001 ends at -2 after the fraction
    // loop.
    if (significant || t[i] != '0') {
      significant = true;
      ++magnitude;
    }
  }
  if (i < n && t[i] == separator) {
    plain += '.';
    for (++i; i < n && is_digit(t[i]); ++i, ++digits) {
      plain += t[i];
      if (!significant) {
        if (t[i] == '0')
          --magnitude;
        else
          significant = true;
      }
    }
  }
  // One digit on either side of the separator is enough: "5." and ".5" pass, a lone separator does
  // not.
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    plain += 'e';
    ++i;
    bool negative_exponent = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) {
      negative_exponent = t[i] == '-';
      plain += t[i++];
    }
    std::size_t first = i;
    long exponent = 0;
    for (; i < n && is_digit(t[i]); ++i) {
      plain += t[i];
      // Stops growing at six digits, so an endless exponent cannot overflow the counter, yet it
      // stays far outside a double's range.
      if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
    }
    if (i == first) return false;
    magnitude += negative_exponent ? -exponent : exponent;
  }
  if (i != n) return false;
  double value = 0;
  auto r = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (r.ptr != plain.data() + plain.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars reports both ends of the range with the same code. 1e400 has magnitude 401 and is
    // refused; 1e-400 has -399 and reads as zero.
    if (significant && magnitude > 0) return false;  // too large for a double
    value = 0;                                       // too small: zero
  } else if (r.ec != std::errc()) {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

}  // namespace

std::string format_general(double x, char separator) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  // Catches negative zero too, which would otherwise be written as "-0".
  if (x == 0) return "0";
  // d.dddddddddddddde[+-]x: 15 significant digits, correctly rounded.
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific,
                         kPrecision - 1);
  std::string_view s(buffer, static_cast<std::size_t>(r.ptr - buffer));
  std::string result;
  if (s.front() == '-') {
    result += '-';
    s.remove_prefix(1);
  }
  std::size_t e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e))
    if (is_digit(c)) digits += c;
  int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const int before = exponent + 1;  // digits before the separator
  // 0.0001 has before at -3 and is written in full, while 0.00001 has -4 and becomes 1E-5. At the
  // other end, 1 followed by 15 zeros has 16 and becomes 1E15.
  if (before > kPrecision || before < -3) {
    result += digits[0];
    if (digits.size() > 1) {
      result += separator;
      result.append(digits, 1, std::string::npos);
    }
    result += 'E';
    result += std::to_string(exponent);
    return result;
  }
  if (before <= 0) {
    result += '0';
    result += separator;
    result.append(static_cast<std::size_t>(-before), '0');
    result += digits;
    return result;
  }
  const auto whole = static_cast<std::size_t>(before);
  // Puts back the zeros trimmed above: 1200 has digits "12" and four places, so two zeros follow.
  // 12.5 has digits "125" and two places, and is split by the separator.
  if (digits.size() <= whole) {
    result += digits;
    result.append(whole - digits.size(), '0');
  } else {
    result.append(digits, 0, whole);
    result += separator;
    result.append(digits, whole, std::string::npos);
  }
  return result;
}

bool parse_number(std::string_view text, char separator, double& out) {
  return parse_whole(text, out) || parse_float(text, separator, out);
}

std::string not_a_number_message(std::string_view text) {
  std::string m = "'";
  m.append(text);
  m += "' is not a valid floating point value";
  return m;
}

}  // namespace zenprs::builtins
