// Building an index base over file bases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base_test_util.h"
#include "zenkrn.h"

using namespace basetest;

namespace {

// One call of the callback. The message is copied into a string, so checks made after the run do
// not depend on the caller's pointer.
struct Event {
  std::int32_t position;
  std::int32_t question;
  std::string message;
};
// The callback receives no user pointer, so its log and its settings have to be globals, reset by
// SetUp.
std::vector<Event> g_events;
// Number of questions to answer with "go on" before one is answered with "stop"; a negative value
// never stops.
int g_abort_after_questions = -1;
int32_t g_answer_high_bits = 0;  // what a host that sets only the low byte leaves above it

int32_t ZENCALL record(int32_t position, int32_t question, const char* message) {
  g_events.push_back({position, question, message ? message : ""});
  // The comparison uses the value before the decrement. Starting from 1, the first question gives
  // 0 and leaves 0; the second gives 1 and leaves -1, which turns stopping off again.
  if (question && g_abort_after_questions >= 0) return (g_abort_after_questions-- == 0) | g_answer_high_bits;
  return g_answer_high_bits;
}

class BaseGeneration : public ::testing::Test {
 protected:
  void SetUp() override {
    ReadINIFile(nullptr);
    g_events.clear();
    g_abort_after_questions = -1;
    g_answer_high_bits = 0;
  }
  void TearDown() override { ReadINIFile(nullptr); }
  // Makes a base by adding the items in order; results up to 3 cover created, replaced and added.
  // The sources stay in the shared folder, so a later base using the same item name overwrites the
  // source, but not the copy already stored in the earlier base.
  std::string base_with(const std::string& name, const std::vector<std::pair<std::string, std::string>>& items) {
    const std::string base = dir.file(name);
    for (auto& it : items) {
      const std::string src = dir.file(it.first);
      write_file(src, it.second);
      EXPECT_LE(AddFile(base.c_str(), src.c_str(), nullptr), 3);
    }
    return base;
  }
  // Progress calls and questions arrive without text, so only the reports are left, in order.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (auto& e : g_events)
      if (!e.message.empty()) out.push_back(e.message);
    return out;
  }
  TempDir dir;
};

}  // namespace

TEST_F(BaseGeneration, EarlierBaseWinsAndRedundantNamesAreReported) {
  const std::string first = base_with("first.zb", {{"a.txt", "A1"}, {"shared.txt", "from first"}});
  const std::string second = base_with("second.zb", {{"shared.txt", "from second"}, {"z.txt", "Z"}});
  const std::string out = dir.file("index.zb");
  SourceList list({{first, 3}, {second, 7}});
  void* context = nullptr;
  // The setup returns the number of names in all inputs, 2 + 2, with the shared one counted twice.
  // The interval of 100 is beyond that, so no question comes up.
  ASSERT_EQ(SetupIndexBaseGeneration(&context, record, 100, list.data(), out.c_str()), 4);
  ASSERT_EQ(DoIndexBaseGeneration(context), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"File : SHARED.TXT in base : " + second + " is redundant!"});
  std::vector<std::int32_t> progress;
  for (auto& e : g_events)
    if (e.message.empty() && !e.question) progress.push_back(e.position);
  // A redundant name still advances the progress, so it reaches 4 although only 3 entries are
  // written.
  EXPECT_EQ(progress, (std::vector<std::int32_t>{1, 2, 3, 4}));

  EXPECT_TRUE(IsZentrovistaIndex(out.c_str()));
  const std::string bytes = read_file(out);
  // An index holds no file data, so its records begin directly after the 1075-byte header.
  EXPECT_EQ(i32_at(bytes, 39), 1075);
  EXPECT_EQ(i32_at(bytes, 43), 3);
  TBaseFileInfo info;
  ASSERT_EQ(GetFile(out.c_str(), "shared.txt", &info), 1);
  // The kind of an index entry is the number its base was given in the list. It has to match the
  // base's number in the INI file for the extraction below to reach the right file.
  EXPECT_EQ(+info.where, 3);
  ASSERT_EQ(GetFile(out.c_str(), "z.txt", &info), 1);
  EXPECT_EQ(+info.where, 7);
  ASSERT_EQ(GetFile(out.c_str(), "a.txt", &info), 1);
  EXPECT_EQ(+info.where, 3);

  // With the inputs configured as bases 3 and 7, the index leads to the bytes.
  const std::string ini = dir.file("book.ini");
  write_file(ini, "[ZENTROBasePaths]\r\n3=" + first + "\r\n7=" + second + "\r\n");
  ASSERT_EQ(ReadINIFile(ini.c_str()), 1);
  const std::string dest = dir.file("shared.out");
  ASSERT_EQ(ExtractFile(out.c_str(), "shared.txt", dest.c_str()), 1);
  EXPECT_EQ(read_file(dest), "from first");
  ASSERT_EQ(ExtractFile(out.c_str(), "z.txt", dest.c_str()), 1);
  EXPECT_EQ(read_file(dest), "Z");
}

// A bad input is reported during setup and then skipped. The remaining base supplies the single
// name counted and keeps its own number 3.
TEST_F(BaseGeneration, InvalidAndUndefinedInputs) {
  const std::string good = base_with("good.zb", {{"g.txt", "g"}});
  const std::string junk = dir.file("junk.zb");
  write_file(junk, "not a base at all");
  const std::string out = dir.file("index.zb");
  SourceList list({{junk, 1}, {"", 2}, {good, 3}});
  void* context = nullptr;
  ASSERT_EQ(SetupIndexBaseGeneration(&context, record, 10, list.data(), out.c_str()), 1);
  EXPECT_EQ(messages(), (std::vector<std::string>{"ERROR! The file : " + junk + " is NOT a valid Zentrovista base",
                                                  "ERROR! Trying to open an undefined file"}));
  EXPECT_EQ(list[0].name, nullptr);  // cleared by the kernel
  ASSERT_EQ(DoIndexBaseGeneration(context), 0);
  TBaseFileInfo info;
  ASSERT_EQ(GetFile(out.c_str(), "g.txt", &info), 1);
  EXPECT_EQ(+info.where, 3);
}

// With an interval of 2, the questions come after the second and fourth of the five names.
// Stopping at the second question makes the run return 1, but the index is still written with the
// 4 names gathered so far.
TEST_F(BaseGeneration, AbortKeepsWhatWasGathered) {
  const std::string in = base_with("in.zb", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}});
  const std::string out = dir.file("index.zb");
  SourceList list({{in, 1}});
  void* context = nullptr;
  ASSERT_EQ(SetupIndexBaseGeneration(&context, record, 2, list.data(), out.c_str()), 5);
  g_abort_after_questions = 1;  // go on at the first question, stop at the second
  EXPECT_EQ(DoIndexBaseGeneration(context), 1);
  int questions = 0;
  for (auto& e : g_events) questions += e.question;
  EXPECT_EQ(questions, 2);
  ASSERT_TRUE(IsZentrovistaIndex(out.c_str()));
  EXPECT_EQ(i32_at(read_file(out), 43), 4);
}

TEST_F(BaseGeneration, OnlyTheLowByteOfTheAnswerCounts) {
  const std::string in = base_with("in.zb", {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  // -1 lets every question pass and 0 stops at the first; the interval of 1 makes sure that
  // questions are asked.
  for (int abort_at : {-1, 0}) {
    SCOPED_TRACE(abort_at);
    const std::string out = dir.file("index" + std::to_string(abort_at + 1) + ".zb");
    SourceList list({{in, 1}});
    void* context = nullptr;
    ASSERT_EQ(SetupIndexBaseGeneration(&context, record, 1, list.data(), out.c_str()), 3);
    g_abort_after_questions = abort_at;
    // The low byte is zero, so "go on" arrives as 0x5A5A5A00 and "stop" as 0x5A5A5A01. Testing the
    // whole value for nonzero would abort both runs.
    g_answer_high_bits = 0x5A5A5A00;
    EXPECT_EQ(DoIndexBaseGeneration(context), abort_at < 0 ? 0 : 1);
  }
}

// A setup that finds no names returns 0 but can still be followed by the run, which then returns 1
// and creates no file. A null callback is accepted even though the input is absent, and a null
// context also gives 1.
TEST_F(BaseGeneration, NothingToIndexWritesNothing) {
  const std::string out = dir.file("index.zb");
  SourceList list({{dir.file("absent.zb"), 1}});
  void* context = nullptr;
  EXPECT_EQ(SetupIndexBaseGeneration(&context, nullptr, 1, list.data(), out.c_str()), 0);
  EXPECT_EQ(DoIndexBaseGeneration(context), 1);
  EXPECT_FALSE(exists(out));
  EXPECT_EQ(DoIndexBaseGeneration(nullptr), 1);
}
