/*
 * Wraps a stream's seek in plain 64-bit integers; a null stream or failing seek leaves the
 * caller's result untouched.
 */
#include "platform/com_stream.h"

namespace platform {

bool stream_seek(IStream* stream, std::int64_t move, DWORD origin, std::int64_t* result) {
  if (!stream) return false;
  LARGE_INTEGER to;
  to.QuadPart = move;
  ULARGE_INTEGER now;
  now.QuadPart = 0;
  if (stream->Seek(to, origin, &now) < 0) return false;
  if (result) *result = static_cast<std::int64_t>(now.QuadPart);
  return true;
}

}  // namespace platform
