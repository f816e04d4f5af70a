// Writers change a base in place behind a rollback journal: cut anywhere
// (a full disk, a failed step, or the process dying there), the next open
// finds either the old base or the complete new one, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/journal.h"
#include "base/operations.h"
#include "base_test_util.h"

using namespace basetest;
namespace b = zenkrn::base;

namespace {

class BaseJournal : public ::testing::Test {
 protected:
  std::string source(const std::string& name, const std::string& bytes) { return make_source(dir, name, bytes); }
  std::string sample_base() { return basetest::sample_base(dir); }
  // The folder holds exactly these names.
  void expect_only(std::vector<std::string> names) {
    std::vector<std::string> here = dir.names();
    std::sort(here.begin(), here.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(here, names);
  }
  TempDir dir;
};

struct Writer {
  const char* what;
  bool creates;  // the base does not exist beforehand
  std::function<std::int32_t(b::BaseState&)> run;
};

// Every cut of one writer: byte budgets spread over everything it writes
// (journal and base together) and each step, both as a failure the writer
// sees and as the process dying right there.
std::vector<b::FaultPlan> cuts(std::int64_t total_bytes) {
  std::vector<std::int64_t> budgets;
  for (std::int64_t n = 0; n < 24 && n < total_bytes; ++n) budgets.push_back(n);
  for (std::int64_t n = 24; n < total_bytes; n += 1 + total_bytes / 24) budgets.push_back(n);
  for (std::int64_t n = total_bytes - 8; n < total_bytes; ++n)
    if (n >= 24) budgets.push_back(n);
  std::vector<b::FaultPlan> out;
  for (bool crash : {false, true}) {
    for (std::int64_t n : budgets) {
      b::FaultPlan p;
      p.write_bytes_left = n;
      p.crash = crash;
      out.push_back(p);
    }
    for (auto step : {b::FaultPlan::kJournalFlush, b::FaultPlan::kBaseFlush, b::FaultPlan::kJournalRemoval}) {
      b::FaultPlan p;
      p.fail_step = step;
      p.crash = crash;
      out.push_back(p);
    }
  }
  return out;
}

}  // namespace

TEST_F(BaseJournal, EveryCutLeavesTheOldBaseOrTheNewOne) {
  const std::string base = sample_base();
  const std::string x = source("x.txt", "xxxx");
  const std::string two = source("two.txt", std::string(700, 'T'));  // replaces an old copy
  const char* batch[] = {x.c_str(), two.c_str(), x.c_str()};
  std::int32_t r = 0, a = 0;
  const std::string fresh = dir.file("fresh.zb");
  const std::vector<Writer> writers = {
      {"AddFile adding", false, [&](b::BaseState& s) { return b::add_file(s, base.c_str(), x.c_str(), nullptr); }},
      {"AddFile replacing", false, [&](b::BaseState& s) { return b::add_file(s, base.c_str(), two.c_str(), nullptr); }},
      {"AddIndexEntry", false, [&](b::BaseState& s) { return b::add_index_entry(s, base.c_str(), "idx", entry(2, 3, 4)); }},
      {"AddMultipleFiles", false,
       [&](b::BaseState& s) { return b::add_multiple_files(s, base.c_str(), batch, 2, r, a, nullptr, nullptr); }},
      {"CopyFile", false, [&](b::BaseState& s) { return b::copy_file(s, base.c_str(), base.c_str(), "one.txt"); }},
      {"AddFile creating", true, [&](b::BaseState& s) { return b::add_file(s, fresh.c_str(), x.c_str(), nullptr); }},
  };
  const std::string before = read_file(base);
  const std::vector<std::string> names = dir.names();
  int runs = 0;
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    const std::string target = w.creates ? fresh : base;
    // The complete change, and how many bytes it writes.
    b::BaseState whole;
    whole.faults.write_bytes_left = std::int64_t{1} << 40;
    const std::int32_t done = w.run(whole);
    ASSERT_LT(done, 10);
    const std::string after = read_file(target);
    const std::int64_t total = (std::int64_t{1} << 40) - whole.faults.write_bytes_left;

    for (const b::FaultPlan& plan : cuts(total)) {
      SCOPED_TRACE(testing::Message() << "budget " << plan.write_bytes_left << " step " << plan.fail_step
                                      << " crash " << plan.crash);
      write_file(base, before);
      if (w.creates) std::filesystem::remove(fresh);
      b::BaseState s;
      s.faults = plan;
      const std::int32_t code = w.run(s);
      ++runs;
      if (!plan.crash) {
        EXPECT_EQ(code, 13);
        EXPECT_TRUE(exists(target) ? read_file(target) == before && !w.creates : w.creates);
      }
      // The next open (a lookup) settles whatever was left.
      b::BaseState next;
      TBaseFileInfo info;
      b::get_file(next, target.c_str(), "one.txt", info);
      if (w.creates) {
        EXPECT_TRUE(!exists(target) || read_file(target) == after);
      } else {
        const std::string now = read_file(target);
        EXPECT_TRUE(now == before || now == after);
      }
      expect_only(names);
      if (HasFailure()) return;
    }
  }
  RecordProperty("cut_runs", runs);
}

TEST_F(BaseJournal, AddingToABaseWritesItInPlace) {
  const std::string base = sample_base();
  const std::string link = dir.file("link.zb");
  std::filesystem::create_hard_link(base, link);
  b::BaseState s;
  EXPECT_EQ(b::add_file(s, base.c_str(), source("new.txt", "new").c_str(), nullptr), 3);
  EXPECT_EQ(b::add_index_entry(s, base.c_str(), "other", entry(1, 1075, 3)), 3);
  // The same file was written, not a new one put in its place.
  EXPECT_EQ(read_file(link), read_file(base));
  TBaseFileInfo info;
  EXPECT_EQ(b::get_file(s, link.c_str(), "new.txt", info), 1);
}

TEST_F(BaseJournal, ReadersDoNotStopAWriterAndAnotherWriterDoes) {
  const std::string base = sample_base();
  b::BaseState s;
  // The cache's own handle (kept after an extraction) and a host's reader.
  EXPECT_EQ(b::extract_file(s, base.c_str(), "one.txt", dir.file("out.txt").c_str()), 1);
  platform::File reader = platform::File::open_read(base.c_str());
  EXPECT_EQ(b::add_file(s, base.c_str(), source("a.txt", "a").c_str(), nullptr), 3);
  // Another writer holds the base: the writer fails at once and changes nothing.
  platform::File other = platform::File::open_exclusive(base.c_str());
  ASSERT_TRUE(other.is_open());
  const std::string held = read_file(base);
  EXPECT_EQ(b::add_file(s, base.c_str(), source("b.txt", "b").c_str(), nullptr), 13);
  EXPECT_EQ(b::add_index_entry(s, base.c_str(), "c", entry(1, 1, 1)), 13);
  EXPECT_EQ(read_file(base), held);
}

TEST_F(BaseJournal, LeftoversOfTheWholeFileWritersGoAtTheNextWrite) {
  const std::string base = sample_base();
  write_file(base + ".~zb1a2b", "half a base");
  write_file(base + ".~zb77", "");
  b::BaseState s;
  EXPECT_EQ(b::add_file(s, base.c_str(), source("a.txt", "a").c_str(), nullptr), 3);
  expect_only({"sample.zb", "one.txt", "two.txt", "three.txt", "a.txt"});
}

TEST_F(BaseJournal, AJournalThatWasCutBeforeItsHeadLeavesTheBaseAlone) {
  const std::string base = sample_base();
  const std::string before = read_file(base);
  for (const std::string junk : {"", "ZBJR", "not a journal at all, but long enough"}) {
    write_file(b::journal_name(base.c_str()), junk);
    b::BaseState s;
    TBaseFileInfo info;
    EXPECT_EQ(b::get_file(s, base.c_str(), "two.txt", info), 1);
    EXPECT_EQ(read_file(base), before);
    EXPECT_FALSE(exists(b::journal_name(base.c_str())));
  }
}
