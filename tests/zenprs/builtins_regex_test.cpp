// The expression engine behind `find` and `replace`: syntax, leftmost-first
// matches, refusals, and bounded work on expressions that make backtracking
// matchers explode.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "builtins/regex.h"

using zenprs::builtins::Regex;
using zenprs::builtins::RegexBudget;
using zenprs::builtins::RegexError;
using zenprs::builtins::RegexMatch;

namespace {

// Offsets count bytes from the start of the text, not from the position where the search begins.
// In rows without a match the length is ignored.
struct MatchCase {
  const char* pattern;
  std::string text;
  std::size_t from;
  long start;  // -1: no match
  std::size_t length;
};

// Taking the array by reference lets the compiler deduce the row count from the table.
template <std::size_t N>
void expect_matches(const MatchCase (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " in " + c.text);
    Regex r(c.pattern);
    // Created inside the loop, so the steps one row uses can't make a later row fail.
    RegexBudget budget;
    RegexMatch m;
    bool found = r.search(c.text, c.from, m, budget);
    // ASSERT stops here on a mismatch, because m is meaningful only after a match.
    ASSERT_EQ(found, c.start >= 0);
    if (found) {
      EXPECT_EQ(static_cast<long>(m.start), c.start);
      EXPECT_EQ(m.length, c.length);
    }
  }
}

}  // namespace

// The search offset doesn't move the anchors: "^b" fails in "ab" from 1. An offset equal to the
// text's length can still give an empty match, as "" does at 3 in "abc". The dot also matches a
// line break, an unknown escape such as \q stands for its letter, and a "]" right after "[" is a
// member of the class. Text is handled as single bytes, and ranges such as E0 to EF must work
// above 127.
TEST(BuiltinRegex, Matches) {
  const MatchCase cases[] = {
      {"abc", "xxabcxx", 0, 2, 3},
      {"a|ab", "ab", 0, 0, 1},  // the first alternative that matches wins
      {"ab|a", "ab", 0, 0, 2},
      {"a*?", "aaa", 0, 0, 0},
      {"a+?", "aaa", 0, 0, 1},
      {"a+", "baaa", 0, 1, 3},
      {"a{2,3}", "aaaa", 0, 0, 3},
      {"a{2,3}?", "aaaa", 0, 0, 2},
      {"a{2}", "a", 0, -1, 0},
      {"a{2,}", "aaaaa", 0, 0, 5},
      {"a{,2}", "a{,2}", 0, 0, 5},  // not a quantifier: literal
      {"x{", "ax{", 0, 1, 2},
      {"[a-c]+", "xxbcaz", 0, 2, 3},
      {"[^a-c]+", "abxyc", 0, 2, 2},
      {"[]a]+", "x]a]", 0, 1, 3},
      {"[a-]+", "-a-", 0, 0, 3},
      {"[\\d.]+", "v1.25x", 0, 1, 4},
      {"\\d+", "ab123c", 0, 2, 3},
      {"\\D+", "12ab3", 0, 2, 2},
      {"\\w+", "  foo_1 ", 0, 2, 5},
      {"\\W+", "ab, cd", 0, 2, 2},
      {"\\s+", "a \t\nb", 0, 1, 3},
      {"\\S+", "  ab ", 0, 2, 2},
      {"\\bfoo\\b", "afoo foo", 0, 5, 3},
      {"\\Boo", "foo", 0, 1, 2},
      {"^abc$", "abc", 0, 0, 3},
      {"^abc$", "abcd", 0, -1, 0},
      {"^b", "ab", 1, -1, 0},
      {"a.c", "a\nc", 0, 0, 3},
      {"\\x41\\x{42}", "AB", 0, 0, 2},
      {"\\t", "a\tb", 0, 1, 1},
      {"\\.", "a.b", 0, 1, 1},
      {"\\q", "pq", 0, 1, 1},
      {"(?:ab)+", "ababx", 0, 0, 4},
      {"(a|b)*c", "ababc", 0, 0, 5},
      {"(a|)+b", "aab", 0, 0, 3},
      {"\xE9+", "a\xE9\xE9", 0, 1, 2},
      {"[\xE0-\xEF]", "z\xE9", 0, 1, 1},
      {"", "abc", 2, 2, 0},
      {"", "abc", 3, 3, 0},
      {"a", "aaa", 3, -1, 0},
      {"a", "aaa", 4, -1, 0},
      {"$", "abc", 0, 3, 0},
      {"x*", "abc", 1, 1, 0},
      {"b", "abcb", 2, 3, 1},
  };
  expect_matches(cases);
}

// The constructor does the refusing, so no Regex object exists for a bad expression. "[]" fails
// because its "]" counts as a member and the class is never closed. Lookahead and named groups are
// refused, not read as literals.
TEST(BuiltinRegex, RefusedExpressions) {
  // Three hundred nested groups are valid in form; they are refused for their depth.
  const std::string deep = std::string(300, '(') + "a" + std::string(300, ')');
  // The last entry has two counts that are each allowed, but together they ask for a million
  // copies of "a", so checking counts one at a time isn't enough.
  for (const std::string& bad :
       {std::string("("), std::string(")"), std::string("a)"), std::string("[a"), std::string("[]"),
        std::string("*a"), std::string("a|*"), std::string("a**"), std::string("a+*"),
        std::string("a{3,2}"), std::string("a{1001}"), std::string("\\"), std::string("\\1"),
        std::string("(a)\\2"), std::string("(?:a)\\1"),
        std::string("(?=a)"), std::string("(?<n>a)"), std::string("[z-a]"), std::string("[a-\\d]"),
        std::string("\\x"), std::string("\\x{100}"), std::string("\\x{"), deep,
        std::string("(a{1000}){1000}")}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Regex{bad}, RegexError);
  }
}

// In "aaaaa", (a+)\1 first takes five letters, then gives back until the group holds two and the
// reference takes the next two, a length of 4. In "the then the the cat" the reference fits at 0,
// but \b fails before the "n", so the match starts at 9. A reference to a group that took no part
// fails; it doesn't count as empty.
TEST(BuiltinRegex, BackReferences) {
  const MatchCase cases[] = {
      {"(a+)b\\1", "xaabaa", 0, 1, 5},
      {"(\\w+) \\1\\b", "the then the the cat", 0, 9, 7},
      {"(a|b)\\1", "abba", 0, 1, 2},
      {"(a+?)\\1", "aaaa", 0, 0, 2},
      {"(a+)\\1", "aaaaa", 0, 0, 4},  // the group gives back until the reference fits
      {"((a)b)\\2", "aba", 0, 0, 3},   // groups count by their opening parenthesis
      {"(a)(b)\\2\\1", "abba", 0, 0, 4},
      {"(?:x)(a)\\1", "xaa", 0, 0, 3},
      {"(a)\\10", "aa0", 0, 0, 3},  // one digit: \1 then 0
      {"(x)?\\1y", "y", 0, -1, 0},  // a group that has not matched matches nothing
      {"(a)\\1", "aaxaa", 2, 3, 2},
      {"^(a*)*\\1$", "aaa", 0, 0, 3},  // an iteration that matches empty ends the loop
      {"([ab])\\1+$", "xabbb", 0, 2, 3},
      {"(\xE9)\\1", "a\xE9\xE9", 0, 1, 2},
  };
  expect_matches(cases);
  RegexBudget budget;
  // The doubled letters are replaced one pair at a time, and the single b and c are copied
  // through.
  EXPECT_EQ(Regex("(\\w)\\1").replace_all("aabcdd", "_", budget), "_bc_");
}

// Back-references need backtracking; it stays bounded by the step budget
// and by a cap on the choices it holds, and never uses the thread's stack.
TEST(BuiltinRegex, BacktrackingWithReferencesIsBounded) {
  RegexBudget budget;
  // There is no "y", so all the ways to split 5000 letters between the two x+ would be tried; a
  // million steps must be enough to stop that.
  budget.steps_left = 1000000;
  RegexMatch m;
  EXPECT_THROW(Regex("(x+x+)+\\1y").search(std::string(5000, 'x'), 0, m, budget), RegexError);
  budget = RegexBudget{};
  // The greedy loop can stop after any character, which leaves about a million choices to hold.
  EXPECT_THROW(Regex("(.)*\\1$").search(std::string(1000000, 'q') + "z", 0, m, budget), RegexError);
  // A fresh budget, so that the steps spent by the failing search don't count against this one.
  budget = RegexBudget{};
  const std::string long_text = std::string(100000, 'a') + "bb";
  // A hundred thousand failed starting positions must fit within the default budget: ordinary long
  // texts may not be refused.
  ASSERT_TRUE(Regex("(b)\\1").search(long_text, 0, m, budget));
  EXPECT_EQ(m.start, 100000u);
}

// Expressions that take exponential time in a backtracking matcher finish
// in linear time here, and long texts never deepen the stack.
TEST(BuiltinRegex, PathologicalExpressionsFinishQuickly) {
  // Most rows end in something the text can't supply, so a matcher that retries would go through
  // every way of splitting the repeats before giving up. The rows that match guard against a limit
  // that is too strict.
  struct Case {
    const char* pattern;
    std::string text;
    bool found;
  };
  const Case cases[] = {
      {"(a*)*b", std::string(5000, 'a'), false},
      {"(a|aa)*c", std::string(5000, 'a'), false},
      {"(x+x+)+y", std::string(5000, 'x'), false},
      {"(a|b)*", std::string(50000, 'a') + "b", true},
      {"(.*)*$", std::string(5000, 'q'), true},
      {"^(\\w+\\s?)*$", std::string(5000, 'w') + "!", false},
  };
  // One clock covers the whole table, including the compiling of each expression.
  const auto started = std::chrono::steady_clock::now();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    Regex r(c.pattern);
    RegexBudget budget;
    RegexMatch m;
    EXPECT_EQ(r.search(c.text, 0, m, budget), c.found);
  }
  // A generous bound: exponential behaviour would take years, not seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

TEST(BuiltinRegex, LongMatchNeedsNoRecursion) {
  Regex r("(a|b)*c");
  std::string s;
  // Alternating letters make the loop switch branches at every step, so the match can't be taken
  // as one run of the same letter.
  for (int i = 0; i < 100000; ++i) s += (i % 2) ? 'a' : 'b';
  s += 'c';
  RegexBudget budget;
  RegexMatch m;
  ASSERT_TRUE(r.search(s, 0, m, budget));
  EXPECT_EQ(m.start, 0u);
  EXPECT_EQ(m.length, s.size());
}

TEST(BuiltinRegex, ExhaustedBudgetIsAnErrorNotAHang) {
  Regex r("(a|aa)*c");
  RegexBudget budget;
  // Fewer steps than characters, so even a matcher that works in linear time has to run out.
  budget.steps_left = 10000;
  RegexMatch m;
  EXPECT_THROW(r.search(std::string(100000, 'a'), 0, m, budget), RegexError);
  // Set again so that replace_all starts with the same allowance, whatever the search used up.
  budget.steps_left = 10000;
  EXPECT_THROW(r.replace_all(std::string(100000, 'a'), "x", budget), RegexError);
}

// An empty match is allowed right after a non-empty one. With "a*" on "baaac", an x goes in before
// b, one replaces aaa, one stands for the empty match before c and one for the end, giving
// "xbxxcx". After an empty match one character is copied, or the loop would never advance.
TEST(BuiltinRegex, ReplaceAllMovesOnAfterEmptyMatches) {
  struct Case {
    const char* pattern;
    const char* text;
    const char* replacement;
    const char* expected;
  };
  const Case cases[] = {
      {"x*", "abc", "-", "-a-b-c-"},
      {"a*", "baaac", "x", "xbxxcx"},
      {"a+", "caaab", "x", "cxb"},
      {"", "", "!", "!"},
      {"b*", "bb", "-", "--"},
      {"[0-9]+", "a1b22c333", "#", "a#b#c#"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    RegexBudget budget;
    EXPECT_EQ(Regex(c.pattern).replace_all(c.text, c.replacement, budget), c.expected);
  }
}

// 1000 is the largest count accepted, since a{1001} is refused above. The text of 999 letters
// shows that the count isn't shortened to fit the limit.
TEST(BuiltinRegex, CountedRepetitionStaysWithinTheProgramLimit) {
  Regex ok("^a{1000}");
  EXPECT_LE(ok.program_size(), 65536u);
  RegexBudget budget;
  RegexMatch m;
  EXPECT_TRUE(ok.search(std::string(1000, 'a'), 0, m, budget));
  EXPECT_FALSE(ok.search(std::string(999, 'a'), 0, m, budget));
}
