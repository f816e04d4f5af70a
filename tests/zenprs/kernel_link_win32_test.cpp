// A script compiled with zenprs and run through zenkrn.dll's forwarding
// Interpret, after zenkrn has linked to zenprs.dll by name.
#include <windows.h>

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "zenkrn.h"
#include "zenprs.h"

namespace zenprs::testing {
namespace {

// Runs compiled scripts through the Interpret export of zenkrn.dll after linking it to zenprs.dll,
// and checks the return value, the host's state and the last error text. The fixture installs the
// host's info and resolve callbacks before the test body; its destructor unlinks and clears the
// break callbacks, since free functions set them and the fixture object does not hold them.
class KernelLink : public EngineTest {
 protected:
  KernelLink() {
    EXPECT_EQ(_InitInterpret(), 1);
    SetBreakCallBack(nullptr, nullptr, reinterpret_cast<TInfoCallBack>(&zenhost::RefHost::info));
    AssignFuncs(reinterpret_cast<TFuncResolver>(&zenhost::RefHost::resolve));
  }
  ~KernelLink() override {
    UnLink();
    _InitInterpret();
    SetBreakCallBack(nullptr, nullptr, nullptr);
  }
};

TEST_F(KernelLink, ScriptRunsThroughTheKernelsInterpret) {
  ASSERT_EQ(LinkToInterPretter("zenprs.dll", "Interpret"), 1);
  using Execute = std::int32_t(__stdcall*)(TInterpretRequest*);
  auto interpret = reinterpret_cast<Execute>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("zenkrn.dll"), "Interpret")));
  ASSERT_NE(interpret, nullptr);

  EngineCode code = compile("begin Cast1.Visible := 6 * 7 end.");
  TInterpretRequest request{reinterpret_cast<TCodeObject*>(code.get()), 1, kMovie, kScore, 0};
  EXPECT_EQ(interpret(&request), 1);
  EXPECT_EQ(host.value_text(kCast1, 11), "42");

  EngineCode failing = compile("var i : integer;\nbegin i := 1 div 0 end.");
  request.Code = reinterpret_cast<TCodeObject*>(failing.get());
  // The same request is run again with only Code replaced. A run-time error comes back as 100,
  // against 1 for the run above.
  EXPECT_EQ(interpret(&request), 100);
  EXPECT_STREQ(GetLastErrorMessage(), "Division by zero");
}

}  // namespace
}  // namespace zenprs::testing
