// The host player's side of the contract: the callbacks zenprs calls and
// the info record they exchange. Every callback uses the Windows calling
// convention with 32-bit arguments.
#pragma once
#include <cstdint>

#if defined(_WIN32)
#define HOSTCALL __stdcall
#else
#define HOSTCALL
#endif

namespace zenprs {

// Six 32-bit slots, in and out, of an info request.
struct InfoRecord {
  std::int32_t s[6];
};

// (movie, score, info code, record). Hosts pass one function for the
// compiler's requests and the interpreter's.
using InfoCallback = void(HOSTCALL*)(std::int32_t movie, std::int32_t score, std::int32_t code,
                                     InfoRecord* record);

// Info codes the library sends.
enum InfoCode : std::int32_t {
  kInfoStageWindow = 10020,
  kInfoBaseFile = 10045,
  kInfoCastFrameChannel = 10046,  // name -> s1 frame, s2 channel
  kInfoCastMember = 10047,        // name -> s1 member or 0
  kInfoScoreByName = 10048,       // name -> s0 0 if unknown, s1 score
  kInfoPropertyId = 10050,        // name, frame, channel -> s1 found, s0 id
  kInfoMethodId = 10051,          // name, frame, channel -> s1 found, s0 id
  kInfoFrameMarker = 10049,       // compile: marker name -> Value1 frame or 0
  kInfoReleaseParamLetters = 10063,  // compile: the 10066 record, after the copy
  kInfoMethodParamLetters = 10066,   // compile: method id -> Name letters, Value1 has list
  kInfoParameterHint = 10072,     // compile: signature text, index of the `(`
  kInfoGlobalTable = 10100,       // compile: -> s0 global-variable table handle
  kInfoInterpretObject = 10095,   // -> s0 interpret object
  kInfoOutermostRunEnded = 10120,
};

}  // namespace zenprs
