/*
 * Builds values and converts between text widths and from doubles to integers. The two truncations
 * differ on bad input: the 64-bit one raises, the 32-bit one wraps or gives 0.
 */
#include "interp/value.h"

#include <cmath>

#include "interp/run_time_error.h"

namespace zenprs::interp {

TValue integer_value(double n) {
  TValue v;
  v.kind = ValueKind::Integer;
  v.number = n;
  return v;
}

TValue real_value(double n) {
  TValue v;
  v.kind = ValueKind::Real;
  v.number = n;
  return v;
}

TValue string_value(std::string_view s) {
  TValue v;
  v.kind = ValueKind::String;
  v.text.assign(s);
  return v;
}

Text narrow(const OLECHAR* units, std::uint32_t count) {
  if (!units || count == 0) return Text();
  Text t = Text::with_length(count);
  // The block is new and unshared, so no copy is made here.
  char* out = t.writable_data();
  for (std::uint32_t i = 0; i < count; ++i)
    out[i] = static_cast<char>(static_cast<std::uint16_t>(units[i]) & 0xff);
  return t;
}

Text narrow_bstr(BSTR s) { return narrow(s, platform::sys_string_len(s)); }

BSTR widen_to_bstr(std::string_view s) noexcept {
  if (s.size() > 0x3ffffff0u) return nullptr;
  BSTR b = platform::sys_alloc_string_len(nullptr, static_cast<std::uint32_t>(s.size()));
  if (!b) return nullptr;
  // The unsigned char step stops sign extension: byte 0xE9 becomes unit 0x00E9, not 0xFFE9.
  for (std::size_t i = 0; i < s.size(); ++i)
    b[i] = static_cast<OLECHAR>(static_cast<unsigned char>(s[i]));
  return b;
}

std::int64_t truncate_to_int64(double x) {
  // NaN fails both comparisons below, so the negated test refuses it too, before a cast that would
  // be undefined.
  double t = std::trunc(x);
  // Both bounds are exact doubles: -2^63 is in range, 2^63 is not.
  if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
    raise_other_error("Invalid floating point operation");
  return static_cast<std::int64_t>(t);
}

std::int32_t truncate_to_int32(double x) noexcept {
  if (!std::isfinite(x)) return 0;
  double wrapped = std::fmod(std::trunc(x), 4294967296.0);  // exact, sign of x
  // Moves a negative remainder into the unsigned range: -1 becomes 4294967295, whose bits read
  // back as -1. 4294967301.5 gives 5.
  if (wrapped < 0) wrapped += 4294967296.0;
  auto bits = static_cast<std::uint32_t>(wrapped);
  return static_cast<std::int32_t>(bits);
}

}  // namespace zenprs::interp
