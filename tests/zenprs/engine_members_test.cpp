// Member access through the host (properties, methods, object variables,
// score references, callingcast, me) and through automation objects;
// nested runs from a host callback.
#include <algorithm>

#include "engine_fixture.h"

namespace zenprs::testing {
namespace {

// Runs small compiled scripts against a recording host and checks which host calls each member
// access causes and what the script gets back. A test compiles source into a code object, runs it
// one or more times, then reads the printed values, the host's log and its stored properties;
// repeated log lines, counted here, show whether a name was looked up again or taken from a cache.
// Parameters must be pushed before the run that takes them, and host callbacks may start further
// runs on the same engine. The later tests put a fake automation server behind the host's
// communication object and check its call lines and its reference count.
int count_of(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}

TEST_F(EngineTest, PropertiesAreSetAndReadThroughTheHost) {
  EXPECT_EQ(output_of("begin Cast1.Visible := 1; Cast1.Caption := \"hi\"; Cast1.Alpha := 0.25;\n"
                      "zp.debugprint(Cast1.Caption + \"!\"); zp.debugprint(Cast1.Visible + 1);\n"
                      "zp.debugprint(Cast1.Alpha) end."),
            "hi!|2|0.25");
  // The host stores properties by number: 11 is Visible, 12 Caption and 13 Alpha. Looking into its
  // store shows that the assignments really left the engine, which the printed values alone would
  // not prove.
  EXPECT_EQ(host.value_text(kCast1, 11), "1");
  EXPECT_EQ(host.value_text(kCast1, 12), "hi");
}

// A char crosses as a string variant, 2.5 as VT_R8 and 3 as VT_I4, so a host can rely on the
// variant type as well as on the text.
TEST_F(EngineTest, PropertyValuesCrossAsTheirKinds) {
  ASSERT_EQ(output_of("var c : char;\nbegin c := \"q\"; Cast1.Caption := c; Cast1.Alpha := 2.5;\n"
                      "Cast1.Visible := 3 end."),
            "");
  // Stops here if the caption never reached the host, before its text is compared.
  ASSERT_TRUE(host.value(kCast1, 12));
  EXPECT_EQ(host.value_text(kCast1, 12), "q");  // the host got an 8-bit string variant
  EXPECT_EQ(host.value(kCast1, 13)->vt, VT_R8);
  EXPECT_EQ(host.value(kCast1, 11)->vt, VT_I4);
}

TEST_F(EngineTest, MethodArgumentsArePushedFirstToLast) {
  EXPECT_EQ(output_of("begin Cast1.Play(3, \"x\"); Cast1.Stop() end."), "");
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0].name, "Play");
  EXPECT_EQ(host.calls[0].args, (std::vector<std::string>{"3", "x"}));
  // Cast1 sits at frame 3, channel 4, the same place the other tests write as cast[3, 4].
  EXPECT_EQ(host.calls[0].frame, 3);
  EXPECT_EQ(host.calls[0].channel, 4);
  EXPECT_EQ(host.calls[1].name, "Stop");
  // The host took both arguments of Play off the movie's stack, so the finished run leaves it
  // empty.
  EXPECT_EQ(object().stackTop, nullptr);
}

// The loop runs the same assignment three times at one place. The name is looked up in the first
// pass and the number found is used again for i = 2 and i = 3, so the log holds one lookup while
// the property ends at 3.
TEST_F(EngineTest, ExplicitCastMemberNamesAreResolvedOnceWhileThePlaceStaysTheSame) {
  EngineCode code = compile("var i : integer;\nbegin for i := 1 to 3 do cast[3, 4].visible := i end.");
  ASSERT_EQ(run(code.get()).result, 1);
  EXPECT_EQ(count_of(host.log, "resolve property visible"), 1);
  EXPECT_EQ(host.value_text(kCast1, 11), "3");
}

// The variable holds Cast1, Button, Cast1 in the three passes, so the handle differs from the
// previous one each time. Three lookups show that the answer found for Cast1 in pass 1 is not used
// again in pass 3: a lookup counts only while the handle stays the same.
TEST_F(EngineTest, ObjectVariableMembersAreResolvedAgainForAnotherHandle) {
  EngineCode code = compile(
      "var o : object;\nvar i : integer;\n"
      "begin for i := 1 to 3 do begin if i = 2 then o := Button else o := Cast1; o.visible := i end end.");
  Outcome r = run(code.get());
  ASSERT_EQ(r.result, 1) << r.message;
  EXPECT_EQ(count_of(host.log, "resolve property visible"), 3);
  EXPECT_EQ(host.value_text(kCast1, 11), "3");
  EXPECT_EQ(host.value_text(kButton, 11), "2");
}

// With keepalias on, the first run writes the number it found into the node itself. The second run
// then finds a plain Property node and asks the host nothing, so two runs make one lookup.
TEST_F(EngineTest, KeepAliasRewritesTheMemberNodeForLaterRuns) {
  EngineCode code = compile("var o : object;\nbegin zp.beginkeepalias(); o := Cast1; o.visible := 1 end.");
  ASSERT_EQ(run(code.get()).result, 1);
  ASSERT_EQ(run(code.get()).result, 1);
  EXPECT_EQ(count_of(host.log, "resolve property visible"), 1);
  bool rewritten = false;
  // Walks the whole code list for a Property node that carries 11, the number of visible.
  for (TokenTypeEdit* n = code->Head; n; n = n->Next)
    if (n->Kind == NodeKind::Property && n->Code == 11) rewritten = true;
  EXPECT_TRUE(rewritten);
}

// The variable is never assigned, so it holds zero. That is no engine error: the access goes out
// with frame 0 and channel 0, and the host decides. Its answer 77 becomes the result code of the
// run.
TEST_F(EngineTest, ObjectVariableHoldingZeroUsesFrameAndChannelZero) {
  EngineCode code = compile("var o : object;\nbegin o.visible := 1 end.");
  Outcome r = run(code.get());
  EXPECT_EQ(r.result, 100);
  EXPECT_EQ(r.code, 77);  // the reference host knows no member at [0, 0]
  EXPECT_EQ(r.message, "ERROR");
  // The log line proves that the call was made, so the failure came from the host's answer and not
  // from an earlier check in the engine.
  EXPECT_EQ(count_of(host.log, "setprop [0,0].11 = 1"), 1);
}

TEST_F(EngineTest, CallingCastAndMeAreTheOwner) {
  // The last argument makes Cast1 the owner of the code; both callingcast and me are taken from
  // it.
  EngineCode code = compile("var o : object;\nbegin callingcast.visible := 5; o := me; zp.debugprint(zf.asinteger(o)) end.",
                            true, kCast1);
  Outcome r = run(code.get());
  ASSERT_EQ(r.result, 1) << r.message;
  // The number is the handle of Cast1, the same one that cast[3, 4] gives as a value.
  EXPECT_EQ(joined(), "5001");
  EXPECT_EQ(host.value_text(kCast1, 11), "5");
}

// Six assignments over two runs cause one question to the host. The object is kept in the code
// list, not in the run, so the second run finds it there.
TEST_F(EngineTest, CastMemberObjectsAreCachedInTheirNode) {
  EngineCode code = compile("var o : object;\nvar i : integer;\nbegin for i := 1 to 3 do o := Cast1; zp.debugprint(zf.asinteger(o)) end.");
  ASSERT_EQ(run(code.get()).result, 1);
  ASSERT_EQ(run(code.get()).result, 1);
  EXPECT_EQ(joined(), "5001|5001");
  EXPECT_EQ(count_of(host.log, "cast member cast1"), 1);
}

TEST_F(EngineTest, ScoreReferencesUseTheNamedScore) {
  EXPECT_EQ(output_of("begin Other!Pic.Left := 25; zp.debugprint(Other!Pic.Left) end."), "25");
  EXPECT_EQ(host.value_text(kPic, 31), "25");
}

// A cast reference with no member after it yields the object handle instead of reading a property.
TEST_F(EngineTest, MemberItselfAsAValue) {
  EXPECT_EQ(output_of("var o : object;\nbegin o := cast[3, 4]; zp.debugprint(zf.asinteger(o)) end."), "5001");
}

TEST_F(EngineTest, HostFailuresAndMissingHostFunctions) {
  EngineCode code = compile("begin Cast1.Visible := 1 end.");
  // A nonzero answer from a host function ends the run: the result is 100, the host's number
  // becomes the code and the message is the fixed text ERROR.
  host.fail_code = 55;
  Outcome r = run(code.get());
  EXPECT_EQ(r.result, 100);
  EXPECT_EQ(r.code, 55);
  EXPECT_EQ(r.message, "ERROR");
  // Cleared first, so that the next failure can come only from the missing function.
  host.fail_code = 0;
  // An empty entry in the host table is reported as 1005 when the script needs it. The same
  // compiled code is used, so the entry is looked at during the run.
  lib.engine.host.setprop = nullptr;
  r = run(code.get());
  EXPECT_EQ(r.code, 1005);
  EXPECT_EQ(r.message, "Function not assigned");
}

// The name after an explicit cast reference is looked up while running, so this script compiles
// and fails only in the run.
TEST_F(EngineTest, InvalidPropertyName) {
  EngineCode code = compile("begin cast[3, 4].nothing := 1 end.");
  Outcome r = run(code.get());
  EXPECT_EQ(r.code, 1006);
  EXPECT_EQ(r.message, "Invalid property");
}

TEST_F(EngineTest, HostFunctionsAsBuiltIns) {
  // Starts at a frame other than 12, so the printed 12 shows that goto moved the host before
  // thisframe asked it.
  host.frame = 4;
  host.command_text = "cmd";
  EXPECT_EQ(output_of("begin zp.goto(12); zp.debugprint(zf.thisframe()); zp.refresh(); zp.stay();\n"
                      "zp.debugprint(zf.command()); zp.debugprint(zf.getscorehandle(\"other\")) end."),
            "12|cmd|200");
  EXPECT_EQ(host.refreshes, 1);
  EXPECT_EQ(count_of(host.log, "stay"), 1);
}

// The function answers the handle that was in use before the call: setting 200 gives 100, and the
// next call gives 200. A handle of 999 ends the run with code 2001.
TEST_F(EngineTest, SetScoreHandleChangesTheRunsScore) {
  EXPECT_EQ(output_of("var i : integer;\nbegin i := zf.setscorehandle(200); zp.debugprint(i);\n"
                      "zp.debugprint(zf.setscorehandle(0)) end."),
            "100|200");
  EngineCode code = compile("var i : integer;\nbegin i := zf.setscorehandle(999) end.");
  EXPECT_EQ(run(code.get()).code, 2001);
}

// Calling Stop enters the callback in the middle of the outer run. The inner run takes 4 from the
// stack and prints 40 between the outer 1 and 2, and the outer run then goes on where it was.
TEST_F(EngineTest, NestedRunFromAHostCallback) {
  EngineCode inner = compile("procedure(n : integer);\nbegin zp.debugprint(n * 10) end.");
  std::vector<int> interpreting;
  engine::TInterpret* outer_current = nullptr;
  host.on_method = [&](zenhost::RefHost& h, const zenhost::MethodCall&) {
    outer_current = lib.engine.current;
    interpreting.push_back(lib.engine.current_movie == kMovie);
    // Must come before the inner run, which takes its parameter n from the movie's stack as it
    // starts.
    push(4);
    std::int32_t code = 0;
    h.run(inner.get(), kScore, false, code);
    // Compared while the outer run is still active: the end of an inner run has to put the outer
    // interpreter back, not clear the field.
    interpreting.push_back(lib.engine.current == outer_current);
  };
  EngineCode outer = compile("begin zp.debugprint(1); Cast1.Stop(); zp.debugprint(2) end.");
  Outcome r = run(outer.get());
  EXPECT_EQ(r.result, 1) << r.message;
  EXPECT_EQ(joined(), "1|40|2");
  EXPECT_EQ(interpreting, (std::vector<int>{1, 1}));
  EXPECT_EQ(lib.engine.current, nullptr);
  EXPECT_EQ(lib.engine.current_movie, -1);
  EXPECT_EQ(host.outermost_ended, 1);  // only the outermost run's end
  EXPECT_EQ(outer->Running, 0);
}

// One code object runs three deep: n = 2 calls Play with 1, that run calls Play with 0, and the
// last does nothing. Each callback looks at Running after its nested run has ended and still finds
// 255, because a run further out is using the code. Only the outermost end sets it to 0.
TEST_F(EngineTest, NestedRunOfTheSameCodeKeepsItRunning) {
  EngineCode code = compile("procedure(n : integer);\nbegin if n > 0 then Cast1.Play(n - 1, \"x\") end.");
  std::vector<int> running;
  host.on_method = [&](zenhost::RefHost& h, const zenhost::MethodCall& c) {
    push(std::stoi(c.args[0]));
    std::int32_t rc = 0;
    h.run(code.get(), kScore, false, rc);
    running.push_back(code->Running);
  };
  push(2);
  EXPECT_EQ(run(code.get()).result, 1);
  EXPECT_EQ(running, (std::vector<int>{255, 255}));
  EXPECT_EQ(code->Running, 0);
}

TEST_F(EngineTest, MissingInterpretObjectRefusesTheRun) {
  // Without this object the run is refused before its first statement: the result is 100 and the
  // code 0, so only the message tells the reason.
  host.withhold_interpret_object(kMovie);
  EngineCode code = compile("begin zp.debugprint(1) end.");
  Outcome r = run(code.get());
  EXPECT_EQ(r.result, 100);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.message, "No interpret object for this movie");
  EXPECT_TRUE(printed.empty());
}

// --- automation objects ---

class FakeDispatch : public IDispatch {
 public:
  // Lookups and invokes in the order they arrive, including lookups of names that are not known.
  std::vector<std::string> calls;
  // The id 0 of default is the one the engine refuses to call, and 7 makes Invoke raise an
  // exception.
  std::map<std::string, DISPID> ids = {{"name", 5}, {"add", 6}, {"default", 0}, {"fail", 7}};
  std::string name = "start";
  // The starting 1 stands for the fixture's own hold, so a run that gives back what it took ends
  // at 1 again.
  ULONG refs = 1;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Reaching zero deletes nothing, because the object is a member of the fixture and is destroyed
  // with it.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID lcid, DISPID* id) override {
    std::string n;
    // Narrows each character by a plain cast, which is enough for the ASCII names used here.
    for (const OLECHAR* p = names[0]; *p; ++p) n += static_cast<char>(*p);
    calls.push_back("lookup " + n + " " + std::to_string(lcid));
    auto it = ids.find(n);
    if (it == ids.end()) return DISP_E_UNKNOWNNAME;
    *id = it->second;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                                   EXCEPINFO* e, UINT*) override {
    std::string line = "invoke " + std::to_string(id) + " flags " + std::to_string(flags);
    // Reads a named id for every argument, so the caller must pass as many ids as arguments.
    for (UINT i = 0; i < p->cArgs; ++i)
      line += " [" + std::to_string(p->rgdispidNamedArgs[i]) + "]=" + zenhost::variant_text(p->rgvarg[i]);
    calls.push_back(line);
    if (id == 7) {
      // The caller reads the number and text from this record when it sees DISP_E_EXCEPTION, and
      // takes over the string.
      e->wCode = 42;
      e->bstrDescription = interp::widen_to_bstr("server says no");
      return DISP_E_EXCEPTION;
    }
    if (id == 5 && flags == 4) name = zenhost::variant_text(p->rgvarg[0]);
    if (id == 5 && flags == 2 && result) {
      result->vt = VT_BSTR;
      result->bstrVal = interp::widen_to_bstr(name);
    }
    if (id == 6 && result) {
      result->vt = VT_R8;
      // Reads the first argument as an integer and the second as a real, so a call must pass them
      // in those kinds: 2 and 0.5 give 2.5.
      result->dblVal = p->rgvarg[0].lVal + p->rgvarg[1].dblVal;
    }
    return S_OK;
  }
};

class EngineAutomation : public EngineTest {
 protected:
  EngineAutomation() {
    platform::variant_init(&holder);
    holder.vt = VT_DISPATCH;
    // Stored without AddRef, so the holder owns no reference and must not be cleared as if it did.
    holder.pdispVal = &server;
    host.communication_object = &holder;
  }
  FakeDispatch server;
  VARIANT holder;
};

TEST_F(EngineAutomation, PropertiesAndMethodsByName) {
  EXPECT_EQ(output_of("var o : oleobject;\nbegin o := zf.getcommunicationobject();\n"
                      "zp.debugprint(o.name); o.name := \"changed\"; zp.debugprint(o.name);\n"
                      "zp.debugprint(o.add(2, 0.5)); o.add(1, 1.5) end."),
            "start|changed|2.5");
  EXPECT_EQ(server.name, "changed");
  ASSERT_GE(server.calls.size(), 4u);
  // Each access makes a lookup line and then an invoke line. The first read is at 0 and 1, the
  // write at 2 and 3, the second read at 4 and 5 and the first add at 6 and 7.
  EXPECT_EQ(server.calls[0], "lookup name 2048");
  EXPECT_EQ(server.calls[1], "invoke 5 flags 2");
  // A property put names its single value with -3, the standard id for the new value.
  EXPECT_EQ(server.calls[3], "invoke 5 flags 4 [-3]=changed");
  EXPECT_EQ(server.calls[7], "invoke 6 flags 1 [0]=2 [1]=0.5");
  EXPECT_EQ(server.refs, 1u);  // every reference the run took was given back
}

struct OleErrorCase {
  // Placed after the assignment of o, so a row can use o as a live object and e as one that was
  // never set.
  const char* statement;
  std::int32_t code;
  const char* message;
};

class EngineAutomationErrors : public EngineAutomation,
                               public ::testing::WithParamInterface<OleErrorCase> {};

TEST_P(EngineAutomationErrors, EndTheRun) {
  const OleErrorCase& c = GetParam();
  EngineCode code = compile(std::string("var o : oleobject;\nvar e : oleobject;\n"
                                        "begin o := zf.getcommunicationobject();\n") +
                            c.statement + " end.");
  Outcome r = run(code.get());
  EXPECT_EQ(r.result, 100);
  EXPECT_EQ(r.code, c.code);
  EXPECT_EQ(r.message, c.message);
  // A run that ends in an error must give back its references to the server too.
  EXPECT_EQ(server.refs, 1u);
}

// The first row carries the server's own failure value, made signed to fit the code. The default
// rows show that id 0 is refused for a call and for an assignment alike. The last row takes number
// and text from the exception record.
const OleErrorCase kOleErrors[] = {
    {"o.missing()", static_cast<std::int32_t>(0x80020006u), "Unknown name"},
    {"o.default(1)", 1013, "Invalid method"},
    {"o.default := 1", 1013, "Invalid method"},
    {"e.name := 1", 1012, "Invalid OLE object"},
    {"o.fail()", 42, "server says no"},
};

INSTANTIATE_TEST_SUITE_P(Table, EngineAutomationErrors, ::testing::ValuesIn(kOleErrors));

}  // namespace
}  // namespace zenprs::testing
