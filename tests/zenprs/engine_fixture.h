// Shared helpers for the engine tests: the reference host with a small
// movie, compiling sources into code objects, running them and collecting
// what `debugprint` printed.
//
// Built-in calls: until the compiler knows the routine catalogue, a test
// writes a call as a member call on one of two stand-in automation
// variables, `zp.name(args)` for a statement and `zf.name(args)` inside an
// expression. compile() declares the two variables and, once the list is
// compiled, turns each such call into the ProcCall or FuncCall node the
// catalogue will give it (the variable and `.` nodes are unlinked), so the
// engine sees exactly the layout of a real call.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "code/code.h"
#include "compiler/compiler.h"
#include "engine/engine_state.h"
#include "engine/run.h"
#include "interp/host_values.h"
#include "library.h"
#include "ref_host.h"

namespace zenprs::testing {

struct EngineCodeDeleter {
  void operator()(CodeObject* c) const {
    if (c) {
      c->Running = 0;
      destroy_code(c);
    }
  }
};
using EngineCode = std::unique_ptr<CodeObject, EngineCodeDeleter>;

// Routine numbers of the stand-in names.
inline const std::map<std::string, std::int32_t>& routine_numbers() {
  static const std::map<std::string, std::int32_t> m = {
      {"stay", 999},           {"goto", 1000},          {"break", 1001},
      {"refresh", 1002},       {"debugprint", 1003},    {"loadscore", 1004},
      {"sendmessage", 1005},   {"loadmovie", 1006},     {"raise", 1018},
      {"beginkeepalias", 1036}, {"endkeepalias", 1037}, {"copycastmember", 1015},
      {"thisframe", 101},      {"str", 107},            {"mid", 108},
      {"strlen", 124},         {"command", 133},        {"getscorehandle", 134},
      {"setscorehandle", 135}, {"geterr", 136},         {"geterror", 195},
      {"getcastmember", 204},  {"oleempty", 202},       {"msggetmessage", 127},
      {"getcommunicationobject", 185}, {"asinteger", 157}, {"nosuchroutine", 239},  {"nosuchstatement", 1040},
  };
  return m;
}

// Unix line breaks become the CR LF the scanner reads.
inline std::string crlf(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
    out += s[i];
  }
  return out;
}

// Declares the stand-in variables just before the first `begin`.
inline std::string with_stand_ins(const std::string& src) {
  if (src.find("zp.") == std::string::npos && src.find("zf.") == std::string::npos) return src;
  std::size_t at = std::string::npos;
  for (std::size_t i = 0; i + 5 <= src.size(); ++i) {
    std::string w = src.substr(i, 5);
    for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (w == "begin" && (i == 0 || !std::isalnum(static_cast<unsigned char>(src[i - 1])))) {
      at = i;
      break;
    }
  }
  if (at == std::string::npos) return src;
  return src.substr(0, at) + "var zp : oleobject;\r\nvar zf : oleobject;\r\n" + src.substr(at);
}

// Turns the stand-in calls of a compiled list into routine calls.
inline void patch_stand_ins(CodeObject& code) {
  // The stand-ins are the last two oleobject declarations.
  std::vector<std::int32_t> ole_slots;
  for (TokenTypeEdit* n = code.Head; n; n = n->Next)
    if (n->Kind == NodeKind::KwVar && n->Next && n->Next->Next && n->Next->Next->Next &&
        n->Next->Next->Next->Kind == NodeKind::KwOleObject)
      ole_slots.push_back(n->Next->Code);
  if (ole_slots.size() < 2) return;
  std::int32_t zp = ole_slots[ole_slots.size() - 2], zf = ole_slots.back();
  TokenTypeEdit* prev = nullptr;
  for (TokenTypeEdit* n = code.Head; n;) {
    bool stand_in = n->Kind == NodeKind::LocalOleVar && (n->Code == zp || n->Code == zf) && n->Next &&
                    n->Next->Kind == NodeKind::Dot && n->Next->Next &&
                    n->Next->Next->Kind == NodeKind::ObjMember;
    if (!stand_in) {
      prev = n;
      n = n->Next;
      continue;
    }
    TokenTypeEdit* member = n->Next->Next;
    auto it = routine_numbers().find(member->Text);
    if (it == routine_numbers().end()) throw std::logic_error("unknown stand-in " + member->Text);
    member->Kind = n->Code == zp ? NodeKind::ProcCall : NodeKind::FuncCall;
    member->Code = it->second;
    member->Text.clear();
    for (TokenTypeEdit* j = code.Head; j; j = j->Next)
      if (j->Jump == n || j->Jump == n->Next) j->Jump = member;
    TokenTypeEdit* dot = n->Next;
    if (prev)
      prev->Next = member;
    else
      code.Head = member;
    dot->Next = nullptr;
    free_list(n);
    prev = member;
    n = member->Next;
  }
}

class EngineTest : public ::testing::Test {
 protected:
  static constexpr std::int32_t kMovie = 7;
  static constexpr std::int32_t kScore = 100;
  static constexpr std::int32_t kOtherScore = 200;
  static constexpr std::int32_t kCast1 = 5001;
  static constexpr std::int32_t kButton = 5002;
  static constexpr std::int32_t kPic = 6001;

  EngineTest() : lib(library()), host((reset_library(lib), lib), make_model()) {
    printed_sink() = &printed;
    saved_builtin_debug_ = lib.builtins.debug;
    lib.builtins.debug = &print_to_sink;
  }
  ~EngineTest() override {
    lib.builtins.debug = saved_builtin_debug_;
    printed_sink() = nullptr;
    reset_library(lib);
  }

  static void reset_library(Library& l) {
    engine::init_interpret(l);
    l.engine.watch_result = nullptr;
    l.engine.watch_list = nullptr;
    l.engine.viewer_mode = false;
    l.engine.compile_on_demand = false;
    l.engine.keep_source = true;
  }

  static zenhost::MovieModel make_model() {
    zenhost::MovieModel m;
    m.movie = kMovie;
    auto& main = m.add_score("Main", kScore);
    zenhost::MemberDef cast1{"Cast1", kCast1, 3, 4, {}, {}};
    cast1.properties = {{"Visible", 11, 3}, {"Caption", 12, 8}, {"Alpha", 13, 5}};
    cast1.methods = {{"Play", 21, true, "is"}, {"Stop", 22, true, ""}};
    main.members.push_back(cast1);
    main.members.push_back(zenhost::MemberDef{"Button", kButton, 1, 2, {{"Visible", 11, 3}}, {}});
    main.markers["intro"] = 12;
    auto& other = m.add_score("Other", kOtherScore);
    other.members.push_back(zenhost::MemberDef{"Pic", kPic, 9, 8, {{"Left", 31, 2}}, {}});
    return m;
  }

  // Compiles src (LF line breaks allowed) and patches the stand-in calls;
  // fails the test on a compile error.
  EngineCode compile(const std::string& src, bool globals = false, std::int32_t owner = 0,
                     std::int32_t score = kScore) {
    EngineCode code(create_code(owner, with_stand_ins(crlf(src))));
    CompileOutcome o = host.compile(*code, score, globals);
    EXPECT_TRUE(o.ok) << "compile failed at " << o.position << ": " << o.message << "\n" << src;
    patch_stand_ins(*code);
    return code;
  }

  struct Outcome {
    std::int32_t result = 0;
    std::int32_t code = 0;
    std::string message;
    std::int32_t position = 0;
  };

  Outcome run(CodeObject* code, bool reset = true, std::int32_t score = kScore) {
    Outcome o;
    o.code = -12345;  // left as it was on success
    o.result = host.run(code, score, reset, o.code);
    o.message = lib.engine.has_error_message ? lib.engine.last_error_message : "";
    o.position = lib.engine.last_error_position;
    return o;
  }

  // Compiles and runs; the printed lines joined by "|".
  std::string output_of(const std::string& src) {
    printed.clear();
    EngineCode code = compile(src, true);
    Outcome o = run(code.get());
    EXPECT_EQ(o.result, 1) << o.code << " " << o.message << "\n" << src;
    return joined();
  }

  std::string joined() const {
    std::string s;
    for (std::size_t i = 0; i < printed.size(); ++i) s += (i ? "|" : "") + printed[i];
    return s;
  }

  void push(std::int32_t n) {
    platform::Variant v;
    v.get().vt = VT_I4;
    v.get().lVal = n;
    interp::push_host_value(lib.interp, kMovie, v.get(), nullptr);
  }
  void push_real(double d) {
    platform::Variant v;
    v.get().vt = VT_R8;
    v.get().dblVal = d;
    interp::push_host_value(lib.interp, kMovie, v.get(), nullptr);
  }
  void push_text(const std::string& s) {
    platform::Variant v;
    v.get().vt = VT_BSTR;
    v.get().bstrVal = interp::widen_to_bstr(s);
    interp::push_host_value(lib.interp, kMovie, v.get(), nullptr);
  }
  void push_ref(VARIANT& v) { interp::push_host_value(lib.interp, kMovie, v, &v); }

  interp::TInterpretObject& object() { return *host.interpret_object(kMovie); }

  Library& lib;
  zenhost::RefHost host;
  std::vector<std::string> printed;

 private:
  static std::vector<std::string>*& printed_sink() {
    static std::vector<std::string>* sink = nullptr;
    return sink;
  }
  static void print_to_sink(std::string_view line) {
    if (printed_sink()) printed_sink()->emplace_back(line);
  }
  void (*saved_builtin_debug_)(std::string_view) = nullptr;
};

}  // namespace zenprs::testing
