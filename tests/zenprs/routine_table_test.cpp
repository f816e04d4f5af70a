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

// Checks the routine table row by row: names must be lower case and unique across functions and
// statements, argument rules must decode, and a lookup by number must return a row with that
// number. Further tests list catalogued routines that lack an implementation, with joined()
// printing the names, and run a script that calls a statement as if it were a function.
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
    // Both tables are walked with one index: with nf = 3, i = 2 is the last function and i = 4 is
    // s[1].
    const Routine& r = i < nf ? f[i] : s[i - nf];
    ASSERT_NE(r.name, nullptr) << "row " << i;
    std::string lower(r.name);
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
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

TEST(RoutineTable, EveryCataloguedRoutineHasAnImplementation) {
  const std::vector<std::string> missing = unimplemented_routines();
  EXPECT_TRUE(missing.empty()) << "catalogued without an implementation:" << joined(missing);
}

class RoutineDispatch : public EngineTest {};

TEST_F(RoutineDispatch, AFunctionCallOfAStatementNumberIsNoFunction) {
  EngineCode code = compile("var v : oleobject;\nbegin\n  v := zf.debugprint(1)\nend.");
  Outcome o = run(code.get());
  // 1004 is the run-time error "No such function".
  EXPECT_EQ(o.code, 1004);
}

}  // namespace
}  // namespace zenprs::testing
