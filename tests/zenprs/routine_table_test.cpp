// The routine table as a whole: every catalogued number has one row, and
// which catalogued routines still have no implementation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "compiler/catalogue.h"
#include "engine_fixture.h"
#include "routines/routine_table.h"

namespace zenprs::testing {
namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += "\n  " + n;
  return s;
}

TEST(RoutineTable, EveryNumberHasOneRowAndEveryNameOneNumber) {
  EXPECT_TRUE(routine_table_faults().empty()) << joined(routine_table_faults());
  std::size_t nf = 0, ns = 0;
  const Routine* f = function_routines(&nf);
  const Routine* s = statement_routines(&ns);
  std::set<std::string> names;
  for (std::size_t i = 0; i < nf + ns; ++i) {
    const Routine& r = i < nf ? f[i] : s[i - nf];
    ASSERT_NE(r.name, nullptr) << "row " << i;
    std::string lower(r.name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower, r.name);
    EXPECT_TRUE(names.insert(lower).second) << r.name;
    std::vector<ArgRule> rules;
    EXPECT_TRUE(decode_args(r.args, rules)) << r.name;
    EXPECT_EQ(rules.size(), r.arg_count()) << r.name;
    EXPECT_EQ(routine_by_number(r.number)->number, r.number) << r.name;
  }
  EXPECT_STREQ(routine_by_number(1038)->name, "createdir");
  EXPECT_STREQ(s[ns - 2].name, "mkdir");
}

// The routines of the windows, messages, stage and automation built-ins,
// still to come. The list shrinks as they arrive; at the end it is empty.
const std::set<std::string> kStillToCome = {
    "winexec (162)",           "findwindow (163)",         "shellexecute (164)",
    "getstagewindowx (165)",   "getstagewindowy (166)",    "getstagewindoww (167)",
    "getstagewindowh (168)",   "getkeystate (172)",        "getshiftstate (174)",
    "getstagehwnd (178)",      "getparent (180)",          "createoleobject (184)",
    "sendwinmessage (189)",    "sendmousemessage (190)",   "postwinmessage (191)",
    "postmousemessage (192)",  "getactiveoleobject (196)", "getclassname (198)",
    "getforegroundwindow (199)", "sendothermessage (200)", "getwindowlong (212)",
    "messagepending (216)",    "getpointx (219)",          "getpointy (220)",
    "runapp (221)",            "getstagex (222)",          "getstagey (223)",
    "getstagew (224)",         "getstageh (225)",          "getcolors (226)",
    "bringwindowtotop (1008)", "movestagewindow (1009)",   "showstagewindow (1012)",
    "movestage (1013)",        "setactivewindow (1021)",   "setforegroundwindow (1026)",
    "stopsound (1027)",        "stayontop (1028)",         "setwindowlong (1029)",
    "stayontopnofocus (1031)", "usevideoram (1032)",       "setcursorpos (1033)",
    "clearstayontop (1034)",   "focusstage (1035)",
};

TEST(RoutineTable, OnlyTheRoutinesStillToComeLackAnImplementation) {
  const std::vector<std::string> missing = unimplemented_routines();
  const std::set<std::string> got(missing.begin(), missing.end());
  std::vector<std::string> unexpected, arrived;
  std::set_difference(got.begin(), got.end(), kStillToCome.begin(), kStillToCome.end(),
                      std::back_inserter(unexpected));
  std::set_difference(kStillToCome.begin(), kStillToCome.end(), got.begin(), got.end(),
                      std::back_inserter(arrived));
  EXPECT_TRUE(unexpected.empty()) << "catalogued without an implementation:" << joined(unexpected);
  EXPECT_TRUE(arrived.empty()) << "implemented now, drop them from kStillToCome:" << joined(arrived);
}

class RoutineDispatch : public EngineTest {};

TEST_F(RoutineDispatch, ARoutineWithoutImplementationEndsTheRunWith1004) {
  EngineCode code = compile("begin\n  debugprint(getpointx())\nend.");
  Outcome o = run(code.get());
  EXPECT_EQ(o.result, 100);
  EXPECT_EQ(o.code, 1004);
  EXPECT_EQ(o.message, "No such function");
}

TEST_F(RoutineDispatch, AFunctionCallOfAStatementNumberIsNoFunction) {
  EngineCode code = compile("var v : oleobject;\nbegin\n  v := zf.debugprint(1)\nend.");
  Outcome o = run(code.get());
  EXPECT_EQ(o.code, 1004);
}

}  // namespace
}  // namespace zenprs::testing
