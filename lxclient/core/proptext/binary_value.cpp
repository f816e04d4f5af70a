/*
 * Stores single variants in a host stream and reads them back without any type tag. The reader
 * therefore has to set vt to the type that was written before calling ReadBinary. Numbers pass
 * through the two little-endian helpers, and strings add a byte count in front.
 */
#include "proptext/binary_value.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "variants.h"
#include "platform/ansi_text.h"

namespace lxclient::proptext {

namespace {


// Takes the lowest byte first whatever the machine's byte order: 0x1234 with n = 2 is written as
// 34 12. n must not exceed 8.
bool write_le(HostStream& stream, std::uint64_t v, std::size_t n) {
  unsigned char bytes[8];
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
  return stream.write(bytes, n);
}

bool read_le(HostStream& stream, std::uint64_t& v, std::size_t n) {
  unsigned char bytes[8] = {};
  // A short read fails and leaves v as it was.
  if (stream.read(bytes, n) != n) return false;
  v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{bytes[i]} << (8 * i);
  return true;
}

}  // namespace

bool WriteBinaryString(HostStream& stream, std::string_view text) {
  return text.size() <= 0x7fffffff && write_le(stream, text.size(), 4) && stream.write(text);
}

bool ReadBinaryString(HostStream& stream, std::string& text) {
  std::uint64_t count = 0;
  if (!read_le(stream, count, 4)) return false;
  // Checked before memory is reserved: a count of 1000 with 20 bytes left is refused. When the
  // stream cannot tell its position, remaining() is 0 and only an empty string passes.
  if (static_cast<std::int64_t>(count) > stream.remaining()) return false;
  text.assign(static_cast<std::size_t>(count), '\0');
  return count == 0 || stream.read(&text[0], text.size()) == text.size();
}

bool WriteBinary(HostStream& stream, const VARIANT& value) {
  switch (value.vt) {
    case VT_I2: return write_le(stream, static_cast<std::uint16_t>(value.iVal), 2);
    case VT_I4: return write_le(stream, static_cast<std::uint32_t>(value.lVal), 4);
    case VT_R4:
    case VT_R8: {
      // A float is widened first, so both real types share the same 8 bytes.
      const double d = value.vt == VT_R4 ? value.fltVal : value.dblVal;
      std::uint64_t bits;
      std::memcpy(&bits, &d, 8);
      return write_le(stream, bits, 8);
    }
    case VT_BSTR: return WriteBinaryString(stream, platform::bstr_to_ansi(value.bstrVal));
    case kAnsiStringVariant: return WriteBinaryString(stream, value.pcVal ? value.pcVal : "");
    case VT_BOOL: return write_le(stream, value.boolVal ? 1 : 0, 1);
    case VT_UI1: return write_le(stream, value.bVal, 1);
    default: return false;
  }
}

bool ReadBinary(HostStream& stream, VARIANT& value) {
  std::uint64_t v = 0;
  switch (value.vt) {
    case VT_I2:
      if (!read_le(stream, v, 2)) return false;
      value.iVal = static_cast<std::int16_t>(v);
      return true;
    case VT_I4:
      if (!read_le(stream, v, 4)) return false;
      value.lVal = static_cast<std::int32_t>(v);
      return true;
    case VT_R4:
    case VT_R8: {
      if (!read_le(stream, v, 8)) return false;
      double d;
      std::memcpy(&d, &v, 8);
      // NaN fails every comparison, so d != d sends it to the plain conversion and it stays NaN
      // instead of turning into infinity.
      if (value.vt == VT_R4)  // beyond a float's range: infinity, not undefined behaviour
        value.fltVal = std::fabs(d) <= FLT_MAX || d != d ? static_cast<float>(d) : (d < 0 ? -HUGE_VALF : HUGE_VALF);
      else
        value.dblVal = d;
      return true;
    }
    case VT_BSTR: {
      std::string text;
      if (!ReadBinaryString(stream, text)) return false;
      // The new string is made before the old one is freed, so a failure leaves the template's
      // string intact.
      BSTR wide = platform::ansi_to_bstr(text);
      if (!wide) return false;
      platform::sys_free_string(value.bstrVal);
      value.bstrVal = wide;
      return true;
    }
    case VT_BOOL:
      if (!read_le(stream, v, 1)) return false;
      // Any nonzero byte counts as true and becomes VARIANT_TRUE, so a true value written as 1
      // comes back as -1.
      value.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    case VT_UI1:
      if (!read_le(stream, v, 1)) return false;
      value.bVal = static_cast<std::uint8_t>(v);
      return true;
    default: return false;  // an 8-bit string template has nowhere to keep the text
  }
}

}  // namespace lxclient::proptext
