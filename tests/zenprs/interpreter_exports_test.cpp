// The interpreter's exported functions, called as a host calls them (in the
// win32 build: through zenprs.dll). Scripts are compiled in-process and
// handed to Interpret; the reference host's callbacks answer the library.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "zenkrn.h"
#include "zenprs.h"

#include <cstdio>
#include <fstream>
#if !defined(_WIN32)
#include "platform/posix_dialog.h"
#endif

namespace zenprs::testing {
namespace {

// Drives the interpreter from outside, through its exported functions only, with the reference
// host answering its callbacks. The fixture resets the interpreter, installs the callbacks and
// lets the host take method arguments through this wrapper, so arguments pass through the exported
// stack functions in both directions. Tests push values, fill a request record, call Interpret and
// read back result, code and last message. The settings belong to the one library in the process,
// so the fixture puts them back afterwards. The last tests turn on compiling at run time and watch
// its message boxes and its refusal to nest.
void HOSTCALL pop_through_export(std::int32_t movie, VARIANT* out) { _PopVal(movie, out); }

class InterpreterExports : public EngineTest {
 protected:
  InterpreterExports() {
    // The reset comes first and the callbacks are installed after it, so each test starts from a
    // fresh interpreter with the host connected.
    EXPECT_EQ(_InitInterpret(), 1);
    SetBreakCallBack(nullptr, nullptr, reinterpret_cast<TInfoCallBack>(&zenhost::RefHost::info));
    AssignFuncs(reinterpret_cast<TFuncResolver>(&zenhost::RefHost::resolve));
    host.pop = [](std::int32_t movie, VARIANT* out) { pop_through_export(movie, out); };
  }
  // Takes the info callback away again and restores the flags, since the next test uses the same
  // library.
  ~InterpreterExports() override {
    _InitInterpret();
    SetBreakCallBack(nullptr, nullptr, nullptr);
    ForViewerOff();
  }
  static void ForViewerOff() {
    // Scripts must come compiled again and keep their source, the state in which the Flags test
    // expects to start.
    ParseOnDemand(0);
    KeepSourceCode(1);
  }

  // The result code goes both ways: the caller's value is put into the request, and whatever the
  // request holds after the call is copied back. A run that does not touch the field therefore
  // leaves the caller's number as it was.
  std::int32_t interpret(CodeObject* code, std::int32_t& result_code, bool reset = true) {
    TInterpretRequest r{reinterpret_cast<TCodeObject*>(code), reset ? 1 : 0, kMovie, kScore, result_code};
    std::int32_t result = Interpret(&r);
    result_code = r.ResultCode;
    return result;
  }
};

TEST_F(InterpreterExports, SetBreakCallBackAnswersTheInfoCallback) {
  // The answer is the info callback that was just passed, as an integer.
  intptr_t answer = SetBreakCallBack(nullptr, nullptr, reinterpret_cast<TInfoCallBack>(&zenhost::RefHost::info));
  EXPECT_EQ(answer, reinterpret_cast<intptr_t>(&zenhost::RefHost::info));
}

// The setters answer the new state, not the previous one: turning parsing on from 0 gives 1. The
// test leaves both flags as the fixture sets them.
TEST_F(InterpreterExports, Flags) {
  EXPECT_EQ(IsParsingOnDemand(), 0);
  EXPECT_EQ(ParseOnDemand(1), 1);
  EXPECT_EQ(IsParsingOnDemand(), 1);
  EXPECT_EQ(ParseOnDemand(0), 0);
  EXPECT_EQ(IsParsingOnDemand(), 0);
  EXPECT_EQ(KeepSourceCode(0), 0);
  EXPECT_EQ(KeepSourceCode(1), 1);
}

TEST_F(InterpreterExports, ChangeCodeOwner) {
  // A marker that shows whether the function wrote here. With a null code object it must not.
  int32_t old = 77;
  EXPECT_EQ(ChangeCodeOwner(nullptr, 5, &old), 0);
  EXPECT_EQ(old, 77);
  EngineCode code = compile("begin end.", false, 3);
  EXPECT_EQ(ChangeCodeOwner(reinterpret_cast<TCodeObject*>(code.get()), 5, &old), 1);
  // The previous owner is handed out before 5 replaces it.
  EXPECT_EQ(old, 3);
  EXPECT_EQ(code->Owner, 5);
}

TEST_F(InterpreterExports, NullRequestsDoNothing) {
  EXPECT_EQ(Interpret(nullptr), 1);
  // The 33 shows that a request without code succeeds and leaves its result code alone.
  TInterpretRequest r{nullptr, 1, kMovie, kScore, 33};
  EXPECT_EQ(Interpret(&r), 1);
  EXPECT_EQ(r.ResultCode, 33);
  EXPECT_EQ(IsInterPretting(kMovie), 0);
  EXPECT_EQ(GetLastErrorMessage(), nullptr);
  int32_t position = 0;
  platform::Variant v;
  // With no run active there is no variable to read, so the answer is 0.
  EXPECT_EQ(GetValue(&position, &v.get()), 0);
}

TEST_F(InterpreterExports, RunsAScriptThatTalksToTheHost) {
  EngineCode code = compile("procedure(n : integer; s : string);\nbegin Cast1.Visible := n * 2; Cast1.Play(n, s) end.");
  int32_t rc = 0;
  std::vector<int> interpreting;
  // The question is asked from inside the run, the one moment when the answer for this movie is 1.
  // The next movie number still gives 0, so the answer depends on the movie.
  host.on_method = [&](zenhost::RefHost&, const zenhost::MethodCall&) {
    interpreting.push_back(IsInterPretting(kMovie));
    interpreting.push_back(IsInterPretting(kMovie + 1));
  };
  platform::Variant n, s;
  n.get().vt = VT_I4;
  n.get().lVal = 21;
  s.get().vt = VT_BSTR;
  s.get().bstrVal = interp::widen_to_bstr("go");
  // Pushed in header order, n before s. Play then receives 21 and go in that same order.
  _PushVal(kMovie, n.get());
  _PushVal(kMovie, s.get());
  EXPECT_EQ(interpret(code.get(), rc), 1);
  EXPECT_EQ(host.value_text(kCast1, 11), "42");
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].args, (std::vector<std::string>{"21", "go"}));
  EXPECT_EQ(interpreting, (std::vector<int>{1, 0}));
  EXPECT_EQ(IsInterPretting(kMovie), 0);
  EXPECT_EQ(host.outermost_ended, 1);
}

// The library's routines reach zenkrn's archive bases by themselves (in the
// win32 build: zenprs.dll through zenkrn.dll's exports); the base's result
// code comes back as the number of a raise.
TEST_F(InterpreterExports, BaseRoutinesReachTheKernel) {
  const std::string dir = ::testing::TempDir();
  const std::string source = dir + "zenprs_export_a.txt", base = dir + "zenprs_export.zb";
  // A base left behind by an earlier run would be added to instead of made new.
  std::remove(base.c_str());
  { std::ofstream(source, std::ios::binary) << "alpha"; }
  ASSERT_GE(AddFile(base.c_str(), source.c_str(), nullptr), 1);
  // The file just added gives 1 and the absent b.txt gives 20. Both runs end with 100, because the
  // script raises in either case, so the code is what tells them apart.
  for (const auto& [name, code] : {std::pair<std::string, int32_t>{"zenprs_export_a.txt", 1}, {"b.txt", 20}}) {
    EngineCode script = compile("begin raise(\"base\", fileexistsinbase(\"" + base + "\", \"" + name + "\")) end.");
    int32_t rc = 0;
    EXPECT_EQ(interpret(script.get(), rc), 100) << name;
    EXPECT_EQ(rc, code) << name;
  }
  std::remove(base.c_str());
  std::remove(source.c_str());
}

// Division by zero has the code 0, so the code alone can not tell this failure from a success; the
// result 100 and the message do.
TEST_F(InterpreterExports, FailedRunGivesCodeAndMessage) {
  EngineCode code = compile("var i : integer;\nbegin i := 1 div 0 end.");
  int32_t rc = 0;
  EXPECT_EQ(interpret(code.get(), rc), 100);
  EXPECT_EQ(rc, 0);
  ASSERT_NE(GetLastErrorMessage(), nullptr);
  EXPECT_STREQ(GetLastErrorMessage(), "Division by zero");
  EngineCode ok = compile("begin end.");
  EXPECT_EQ(interpret(ok.get(), rc), 1);
  EXPECT_EQ(GetLastErrorMessage(), nullptr);  // cleared by the next run
}

TEST_F(InterpreterExports, ByReferenceParameterThroughTheExports) {
  EngineCode code = compile("procedure(s : string);\nbegin s := s + \" done\" end.");
  platform::Variant v;
  v.get().vt = VT_BSTR;
  v.get().bstrVal = interp::widen_to_bstr("job");
  // Passes the variant's address, so it has to stay alive until the run has written the longer
  // string into it.
  _PushRef(kMovie, &v.get());
  int32_t rc = 0;
  EXPECT_EQ(interpret(code.get(), rc), 1);
  ASSERT_EQ(v.get().vt, VT_BSTR);
  EXPECT_EQ(std::string(interp::narrow_bstr(v.get().bstrVal).view()), "job done");
}

#if !defined(_WIN32)
// Records the message boxes shown while it lives (the posix stand-in).
struct BoxRecorder {
  std::vector<std::string> texts;
  // The responder that was active before, put back by the destructor.
  platform::posix::DialogResponder saved;
  // The responder keeps a pointer to this object, so the recorder must stay where it was built for
  // as long as it is installed. It answers 1 to each box, so no test waits for a user.
  BoxRecorder()
      : saved(platform::posix::set_dialog_responder([this](const platform::posix::DialogRequest& r) {
          texts.push_back(r.message);
          return 1;
        })) {}
  ~BoxRecorder() { platform::posix::set_dialog_responder(saved); }
};

// Compile on demand shows a failed compile in a message box; the posix
// stand-in of the box records it.
TEST_F(InterpreterExports, CompileOnDemandInViewerMode) {
  BoxRecorder boxes;
  ForViewer();
  ParseOnDemand(1);
  KeepSourceCode(0);
  // Made from source and not compiled, so its first run has to compile it.
  EngineCode good(create_code(0, crlf("begin Cast1.Visible := 3 end.")));
  int32_t rc = 0;
  EXPECT_EQ(interpret(good.get(), rc), 1);
  EXPECT_EQ(good->Compiled, 255);
  EXPECT_EQ(good->Source, nullptr);  // KeepSourceCode off: the source is dropped
  EXPECT_EQ(host.value_text(kCast1, 11), "3");
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_TRUE(lib.engine.viewer_mode);

  EngineCode bad(create_code(0, crlf("begin x := 1 end.")));
  // A failed compile does not count as a failed run: the answer is 1, the object stays uncompiled
  // and the user sees one box with the compiler's text.
  EXPECT_EQ(interpret(bad.get(), rc), 1);
  EXPECT_EQ(bad->Compiled, 0);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("not declared"), std::string::npos) << boxes.texts[0];
  EXPECT_TRUE(lib.engine.viewer_mode);  // set again after a failed compile
}

// A host callback of a running compile that runs a script still to be
// compiled: the run fails with the busy message instead of compiling, and
// the outer compile is unharmed.
struct RunDuringCompile {
  CodeObject* uncompiled = nullptr;
  std::int32_t result = 0;
  // Starts at a value the run must replace, so the 0 expected later proves that it was written.
  std::int32_t result_code = -1;
  std::string message;
};
// The callback receives no pointer of the caller's, so it finds its test's record here. Null means
// that there is nothing to run.
RunDuringCompile* during = nullptr;

void HOSTCALL compile_callback_that_runs(std::int32_t movie, std::int32_t score, std::int32_t message,
                                         void* record) {
  if (during && during->uncompiled) {
    TInterpretRequest r{reinterpret_cast<TCodeObject*>(during->uncompiled), 0, movie, score, -1};
    during->result = Interpret(&r);
    during->result_code = r.ResultCode;
    // The next run may clear the message, so its text is copied at once.
    const char* m = GetLastErrorMessage();
    during->message = m ? m : "";
    // The callback is called more than once in a compile; clearing this makes the nested run
    // happen only the first time.
    during->uncompiled = nullptr;
  }
  // Every message still goes on to the real callback, without which the outer compile would get no
  // answers from the host.
  zenhost::CompileHost::compile_callback(movie, score, message, record);
}

TEST_F(InterpreterExports, CompileOnDemandDuringACompileFailsTheRun) {
  BoxRecorder boxes;
  ForViewer();
  ParseOnDemand(1);
  EngineCode inner(create_code(0, crlf("begin Cast1.Visible := 4 end.")));
  RunDuringCompile d;
  d.uncompiled = inner.get();
  during = &d;
  TCodeObject* outer = nullptr;
  const char* error = nullptr;
  const std::int32_t r =
      Parse(0, crlf("var i : integer;\nbegin Cast1.Visible := 3; i := 2 end.").c_str(), &error, &outer, 1,
            kMovie, kScore, reinterpret_cast<TCompileCallBack>(&compile_callback_that_runs), 0);
  // Cleared before the record d goes out of use, so later compiles can not reach it.
  during = nullptr;
  // Takes over the object that Parse made, so it is freed also when a check below fails.
  EngineCode outer_code(reinterpret_cast<CodeObject*>(outer));
  EXPECT_EQ(r, -1) << (error ? error : "");
  EXPECT_EQ(outer_code->Compiled, 255);
  EXPECT_EQ(d.result, 100);
  EXPECT_EQ(d.result_code, 0);
  EXPECT_EQ(d.message, "A compile is already running; compiles can not be nested.");
  // The refused run left the script uncompiled but intact, which lets the run below compile it.
  EXPECT_EQ(inner->Compiled, 0);
  EXPECT_TRUE(boxes.texts.empty());

  // Outside a compile the same script compiles at its run.
  int32_t rc = 0;
  EXPECT_EQ(interpret(inner.get(), rc), 1);
  EXPECT_EQ(host.value_text(kCast1, 11), "4");
}
#endif

}  // namespace
}  // namespace zenprs::testing
