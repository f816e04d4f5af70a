// Saved code through the system's own COM streams: a stream on global
// memory as a host would hand it to BIN_SaveCode and BIN_LoadCode.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>

#include <string>

#include "code/code.h"
#include "compiler_exports_host.h"
#include "zenprs.h"

namespace {

struct StreamHolder {
  IStream* s = nullptr;
  ~StreamHolder() {
    if (s) s->Release();
  }
};

std::uint64_t position(IStream* s) {
  LARGE_INTEGER zero{};
  ULARGE_INTEGER now{};
  s->Seek(zero, STREAM_SEEK_CUR, &now);
  return now.QuadPart;
}

void seek(IStream* s, std::int64_t to) {
  LARGE_INTEGER at{};
  at.QuadPart = to;
  s->Seek(at, STREAM_SEEK_SET, nullptr);
}

TEST(SavedCodeSystemStreams, RoundTripOnAStreamOnGlobalMemory) {
  exports_test::ExportHost host;
  if (!host.registered) GTEST_SKIP() << "no SetBreakCallBack in the library";
  TCodeObject* code = nullptr;
  ASSERT_EQ(CreateParseModule(1, "var i : integer; begin while i < 3 do i := i + 1; end.", &code, 0, 0), 1);
  ASSERT_EQ(MakeTokensToCode(code, nullptr, 1, 2, nullptr, 0, 0), -1);

  StreamHolder stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream.s), S_OK);
  ULONG written = 0;
  ASSERT_EQ(stream.s->Write("head", 4, &written), S_OK);
  ASSERT_EQ(BIN_SaveCode(stream.s, code), 1);
  const std::uint64_t end = position(stream.s);
  EXPECT_GT(end, 4u + 19u);

  // Not saved code where the stream stands: the position is restored.
  seek(stream.s, 0);
  TCodeObject* loaded = nullptr;
  EXPECT_EQ(BIN_LoadCode(stream.s, 2, &loaded), 101);
  EXPECT_EQ(position(stream.s), 0u);

  seek(stream.s, 4);
  ASSERT_EQ(BIN_LoadCode(stream.s, 2, &loaded), 1);
  EXPECT_EQ(position(stream.s), end);
  const auto* a = reinterpret_cast<const zenprs::CodeObject*>(code)->Head;
  const auto* b = reinterpret_cast<const zenprs::CodeObject*>(loaded)->Head;
  for (; a && b; a = a->Next, b = b->Next) EXPECT_EQ(a->Kind, b->Kind);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);

  // A lying count is refused before anything is read into memory.
  seek(stream.s, 4 + 7);
  const std::int32_t huge = 0x7FFFFFFF;
  stream.s->Write(&huge, 4, &written);
  seek(stream.s, 4);
  TCodeObject* refused = nullptr;
  EXPECT_EQ(BIN_LoadCode(stream.s, 2, &refused), 0);
  EXPECT_EQ(refused, nullptr);

  DestroyCode(&loaded);
  DestroyCode(&code);
}

}  // namespace
