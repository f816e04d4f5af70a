// Single values in binary form, little-endian: 16-bit and 32-bit integers
// as 2 and 4 bytes, reals as an 8-byte double, strings as a 32-bit byte
// count and that many bytes of 8-bit text, booleans and bytes as 1 byte.
#pragma once
#include <string>
#include <string_view>

#include "platform/variant.h"
#include "proptext/host_stream.h"

namespace lxclient::proptext {

// Writes value; false when its type has no binary form or the stream failed.
bool WriteBinary(HostStream& stream, const VARIANT& value);
// Reads a value of the type of *value (the template) into *value; false on
// a short stream, a count beyond the bytes left, or a type without form.
bool ReadBinary(HostStream& stream, VARIANT& value);

bool WriteBinaryString(HostStream& stream, std::string_view text);
bool ReadBinaryString(HostStream& stream, std::string& text);

}  // namespace lxclient::proptext
