/*
 * Makes casts in three ways, from the base class, through the local client factory or through the
 * plug-in's export, and gives each the same info callback. The callback gets no pointer to a host
 * object, so its answers and its record of calls are static and each constructor resets them. A
 * test therefore sets answers after building its host and keeps one host alive at a time. The cell
 * of a cast stays listed until free or the destructor passes it to FreeCast.
 */
#include "cast_host.h"

#include <algorithm>

#include "cast/cast_base.h"
#include "cast/lxclient_cast.h"
#include "library.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace cast_test {

Answers CastHost::answers;
std::vector<InfoCall> CastHost::calls;

namespace {

// For the other codes slot 0 may hold a plain number, such as the Owner sent with 10017, which
// must not be read as a pointer.
bool sends_text(int32_t code) {
  return code == LXINFO_NAME_CHANGING || code == LXINFO_MEMBER || code == LXINFO_SCORE ||
         code == LXINFO_MOVE_BEGIN || code == LXINFO_MOVE_END;
}

void ZENCALL on_info(int32_t movie, int32_t score, int32_t code, LXSLOT* s) {
  // Copied before the switch writes its answers into the same slots, so the record holds what the
  // cast sent.
  InfoCall call{score, code, s[0], "", s[1], s[2], s[3], s[4]};
  if (sends_text(code) && s[0]) call.text = reinterpret_cast<const char*>(s[0]);
  CastHost::calls.push_back(call);
  const Answers& a = CastHost::answers;
  switch (code) {
    case LXINFO_GRID: s[0] = a.grid_x; s[1] = a.grid_y; break;
    case LXINFO_ORIGIN: s[0] = a.origin_x; s[1] = a.origin_y; break;
    case LXINFO_NAME_CHANGING: s[1] = a.refuse_name ? 1 : 0; break;
    case LXINFO_SCORE: s[1] = a.score; break;
    case LXINFO_MEMBER: s[1] = reinterpret_cast<LXSLOT>(a.member); break;
    default: break;
  }
  (void)movie;
}

template <typename F>
void find(void* module, F& f, const char* name) {
#if defined(_WIN32)
  f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name)));
#else
  (void)module;
  (void)f;
  (void)name;
#endif
}

}  // namespace

CastHost::CastHost() {
  answers = Answers{};
  calls.clear();
#if defined(_WIN32)
  module_ = LoadLibraryA("LxClient.znx");
  // The exports stay null here, so loaded() is false and make_client answers null, while make and
  // make_local_client still work.
  if (!module_) return;
  find(module_, exports.create_version, "_CreatePLUGINCastVersion");
  find(module_, exports.create_old, "_CreatePLUGINCast");
  find(module_, exports.znx_version, "ZNXVersion");
  find(module_, exports.cast_name, "GetCastName");
  find(module_, exports.info, "GetInfo");
  find(module_, exports.big_icon, "GetBigIcon");
#else
  exports = {&_CreatePLUGINCastVersion, &_CreatePLUGINCast, &ZNXVersion, &GetCastName, &GetInfo, &GetBigIcon};
#endif
}

CastHost::~CastHost() {
  // FreeCast of a cast from the loaded library runs code in it, so it must come before
  // FreeLibrary.
  for (LXCAST** cell : cells_) (*cell)->lpVtbl->FreeCast(*cell, cell);
#if defined(_WIN32)
  if (module_) FreeLibrary(static_cast<HMODULE>(module_));
#endif
}

LXCAST* CastHost::make(const char* name, int16_t a, int16_t b) {
  lxclient::CastArgs args;
  args.name = name;
  args.movie = kMovie;
  args.score = kScore;
  args.number_a = a;
  args.number_b = b;
  args.callback = &on_info;
  auto& lib = lxclient::library();
  LXCAST** cell = lxclient::place_in_cell(lib, new lxclient::TCast_02(lib, args));
  if (!cell) return nullptr;
  cells_.push_back(cell);
  return *cell;
}

LXCAST* CastHost::make_local_client(const char* name) {
  lxclient::CastArgs args;
  args.name = name;
  args.movie = kMovie;
  args.score = kScore;
  args.callback = &on_info;
  LXCAST** cell = lxclient::make_client_cast(lxclient::library(), args);
  if (!cell) return nullptr;
  cells_.push_back(cell);
  return *cell;
}

LXCAST* CastHost::make_client(const char* name, int16_t a, int16_t b) {
  LXCAST** cell = nullptr;
  // The loaded() test comes first because it keeps a null create_version from being called.
  if (!loaded() || exports.create_version(name, kMovie, kScore, a, b, &on_info, 0, 2, &cell) != 1 || !cell)
    return nullptr;
  cells_.push_back(cell);
  return *cell;
}

void CastHost::free(LXCAST* cast) {
  auto it = std::find_if(cells_.begin(), cells_.end(), [cast](LXCAST** c) { return *c == cast; });
  if (it == cells_.end()) return;
  LXCAST** cell = *it;
  // Taken off the list first, so the destructor does not free the same cast again.
  cells_.erase(it);
  cast->lpVtbl->FreeCast(cast, cell);
}

std::vector<int32_t> CastHost::codes() const {
  std::vector<int32_t> out;
  for (const InfoCall& c : calls) out.push_back(c.code);
  return out;
}

LXMESSAGE message(LXSLOT id, LXSLOT param1, LXSLOT x, LXSLOT y) {
  LXMESSAGE m{};
  m.Message = id;
  m.Param1 = param1;
  m.X = x;
  m.Y = y;
  return m;
}

}  // namespace cast_test
