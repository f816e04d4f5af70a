// What the compiler exchanges with the host while it compiles: the request
// record of the name requests, the parameter-hint record and the callback
// types. On win32 both records are exactly the host's layout (four and two
// 32-bit fields); natively the pointer-carrying fields are pointer-sized.
#pragma once
#include <cstdint>

#include "host.h"

namespace zenprs {

// One name request (10046..10051, 10063, 10066). Name carries a text
// pointer in and, for some requests, a number out (property or method id,
// or the letters pointer of 10066).
struct CompileRequest {
  std::intptr_t Name;
  std::int32_t Value1;
  std::int32_t Value2;
  std::int32_t Position;  // index of the last character read
};

// 10072: the signature text and the 0-based index of the call's `(`.
struct HintRecord {
  const char* Text;
  std::int32_t ParenIndex;
};

// The compiler's host callback: (movie, score, message, record). The record
// is a CompileRequest, or a HintRecord for 10072. The result is ignored.
using CompileCallback = void(HOSTCALL*)(std::int32_t movie, std::int32_t score, std::int32_t message,
                                        void* record);

// The editor's colour callback: (start, end, class) for a span of source.
using ColourCallback = void(HOSTCALL*)(std::int32_t* start, std::int32_t* end, std::int32_t colour_class);

enum ColourClass : std::int32_t {
  kColourOther = 0,
  kColourName = 1,
  kColourKeyword = 2,
  kColourNumber = 3,
  kColourString = 4,
  kColourComment = 5,
};

}  // namespace zenprs
