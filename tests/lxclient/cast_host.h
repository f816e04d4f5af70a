// A test host of cast plug-ins: it finds LxClient's exports (by loading
// LxClient.znx by name on Windows, linked in natively), creates casts with
// its info callback, answers the callback codes as a test sets them up and
// records every call. Casts are driven only through the table of
// lxclient.h, as a real host does.
#pragma once
#include <string>
#include <vector>

// Before lxclient.h: on Windows it brings the SetProp and GetProp macros.
#include "platform/variant.h"
#include "lxclient.h"

namespace cast_test {

// One info callback call as the host saw it.
struct InfoCall {
  int32_t score;
  int32_t code;
  LXSLOT s0;
  std::string text;  // s0 as a text, for the codes that send one
  LXSLOT s1, s2, s3, s4;
};

// What the host answers.
struct Answers {
  LXSLOT grid_x = 1, grid_y = 1;
  LXSLOT origin_x = 0, origin_y = 0;
  bool refuse_name = false;
  LXSLOT score = 0;               // answer to 10048
  LXEVENTMEMBER* member = nullptr;  // answer to 10047
};

struct Exports {
  decltype(&_CreatePLUGINCastVersion) create_version = nullptr;
  decltype(&_CreatePLUGINCast) create_old = nullptr;
  decltype(&ZNXVersion) znx_version = nullptr;
  decltype(&GetCastName) cast_name = nullptr;
  decltype(&GetInfo) info = nullptr;
  decltype(&GetBigIcon) big_icon = nullptr;
};

class CastHost {
 public:
  static constexpr int32_t kMovie = 7;
  static constexpr int32_t kScore = 9;

  CastHost();
  ~CastHost();
  CastHost(const CastHost&) = delete;
  CastHost& operator=(const CastHost&) = delete;

  bool loaded() const { return exports.create_version != nullptr; }
  // A new base cast, made in the test program from the library's core (the
  // exports make lookup client casts); freed by the destructor unless freed
  // before; null when creation failed.
  LXCAST* make(const char* name = "Cast 1", int16_t a = 3, int16_t b = 4);
  // A new lookup client cast, made through the export as a host makes it.
  LXCAST* make_client(const char* name = "Lookup 1", int16_t a = 3, int16_t b = 4);
  // A new lookup client cast made in the test program, so that it uses the
  // test program's lookup link (lxclient::library().lookup).
  LXCAST* make_local_client(const char* name = "Lookup 1");
  void free(LXCAST* cast);

  std::vector<int32_t> codes() const;
  void forget() { calls.clear(); }

  Exports exports;
  static Answers answers;
  static std::vector<InfoCall> calls;

 private:
  std::vector<LXCAST**> cells_;
  void* module_ = nullptr;
};

// Messages.
LXMESSAGE message(LXSLOT id, LXSLOT param1 = 0, LXSLOT x = 0, LXSLOT y = 0);

}  // namespace cast_test
