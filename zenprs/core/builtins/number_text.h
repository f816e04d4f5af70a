// Numbers as script text: the general format of `str` and `debugprint`,
// and the reading rules of `num`. The separator is the user's decimal
// separator (platform::decimal_separator()).
#pragma once
#include <string>
#include <string_view>

namespace zenprs::builtins {

// The shortest general form with at most 15 significant digits: fixed
// notation while the number has at most 15 digits before the separator and
// is at least 0.0001 in size, else d.dddE+x / d.dddE-x ("1E20", "1.5E-7").
// No trailing zeros, no separator without digits after it. Infinities and
// NaN give "INF", "-INF" and "NAN".
std::string format_general(double x, char separator);

// `num`: first as a whole number in 32 bits (optional leading spaces and
// sign, then decimal digits, or `$` and up to 8 hexadecimal digits, which
// wrap to a signed value as in "$FFFFFFFF" = -1); failing that as a
// floating-point number (leading and trailing spaces, sign, digits with an
// optional separator and fraction, optional exponent). False when neither
// reading takes the whole text or the number is beyond the double range.
bool parse_number(std::string_view text, char separator, double& out);

// The conversion error of `num`: "'<text>' is not a valid floating point value".
std::string not_a_number_message(std::string_view text);

}  // namespace zenprs::builtins
