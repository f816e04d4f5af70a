// The cast plug-in entry points the host player looks up by name.
#include <new>

#include "cast/lxclient_cast.h"
#include "library.h"
#include "lxclient.h"

using lxclient::library;

namespace {

constexpr std::int32_t kCastVersion = 2;

}  // namespace

int32_t ZENCALL _CreatePLUGINCastVersion(const char* name, int32_t movie, int32_t score, int32_t number_a,
                                         int32_t number_b, LXINFOCALLBACK callback, uint8_t, int32_t version,
                                         LXCAST*** cell) {
  // Tested before anything is built, so a refused call has nothing to undo.
  if (version != kCastVersion || !cell) return 0;
  try {
    lxclient::CastArgs args;
    args.name = name;
    args.movie = movie;
    args.score = score;
    // Only the low 16 bits are kept: 65537 arrives as 1.
    args.number_a = static_cast<int16_t>(number_a);
    args.number_b = static_cast<int16_t>(number_b);
    args.callback = callback;
    LXCAST** made = lxclient::make_client_cast(library(), args);
    // *cell is written only after a cast exists; on failure it keeps whatever the host had in it,
    // so the host must go by the result.
    if (!made) return 0;
    *cell = made;
    return 1;
  } catch (...) {
    // Exceptions, including a failed allocation, become the answer 0 because the caller on the
    // other side of this C interface cannot catch them.
    return 0;
  }
}

int32_t ZENCALL _CreatePLUGINCast(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return 0;
}

const char* ZENCALL ZNXVersion(void) { return "2.00"; }

const char* ZENCALL GetCastName(void) { return "LxClient"; }

const char* ZENCALL GetInfo(void) { return "p:LxClient.ZNX"; }

LXSLOT ZENCALL GetBigIcon(void) { return library().big_icon; }
