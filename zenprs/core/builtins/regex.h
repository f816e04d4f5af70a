// The regular expressions of `find` and `replace`, on 8-bit text.
//
// Syntax (Perl style, case-sensitive):
//   literal bytes; `.` any byte, line breaks included;
//   [abc] [^abc] [a-z] classes (\d \w \s \D \W \S allowed inside; `]` first
//   and `-` first or last are literal);
//   \d digit, \w letter, digit or `_` (ASCII), \s space, tab, CR, LF, FF,
//   and \D \W \S their complements; \b \B word boundary and its negation;
//   \t \n \r \f \a \e, \xHH and \x{HH} byte escapes; a backslash before any
//   other character takes that character literally;
//   ^ start and $ end of the text;
//   ( ) capturing and (?: ) non-capturing groups, | alternation;
//   \1..\9 back-references: the text the group numbered by its `(` last
//   matched (one digit: \10 is \1 then 0); a group that has not matched
//   yet matches nothing, so the reference fails;
//   * + ? {n} {n,} {n,m} quantifiers, greedy, or lazy with a trailing ?.
//   A `{` that does not start a well-formed quantifier is a literal.
// Not supported (refused with a message): look-around, named groups and
// other (? forms, a reference to a group the expression does not have.
//
// Matching is leftmost-first, as a backtracking matcher finds it. Without
// back-references it runs as a breadth-first simulation: time grows with
// text length times expression size, never exponentially, and nothing
// recurses over the text. With them a match depends on what groups
// captured, so it backtracks, on a stack of its own (not the thread's);
// a repetition stops when an iteration matches empty. Every search counts
// its steps against a budget and the backtracking stack has a cap, so no
// expression can keep a run busy for long or eat its memory.
#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zenprs::builtins {

class RegexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Steps a search may still take; shared by the searches of one call.
struct RegexBudget {
  std::uint64_t steps_left = 100000000;
};

struct RegexMatch {
  std::size_t start = 0;
  std::size_t length = 0;
};

class Regex {
 public:
  // Throws RegexError with the reason when the expression is malformed,
  // nested more than 256 deep, or would compile to more than 65536
  // instructions (counted repetitions included).
  explicit Regex(std::string_view pattern);

  // The leftmost match that starts at or after `from` (a 0-based offset; up
  // to text.size(), where only an empty match can be found). Throws
  // RegexError when the budget runs out.
  bool search(std::string_view text, std::size_t from, RegexMatch& match, RegexBudget& budget) const;

  // Every non-overlapping match replaced by `replacement` taken literally.
  // After an empty match the search moves on by one byte. Throws RegexError
  // on an exhausted budget, std::bad_alloc when the result cannot be held.
  std::string replace_all(std::string_view text, std::string_view replacement,
                          RegexBudget& budget) const;

  std::size_t program_size() const noexcept { return program_.size(); }

 private:
  // Open, Close, Mark, Check and BackRef appear only in expressions with
  // back-references, which the backtracking matcher runs.
  enum class Op : std::uint8_t {
    Byte, Any, Class, Split, Jump, AssertStart, AssertEnd, WordEdge, NotWordEdge, Match,
    Open, Close, Mark, Check, BackRef
  };
  struct Inst {
    Op op;
    std::uint8_t byte = 0;  // Byte
    std::uint32_t x = 0;    // Class: class index; Split: preferred; Jump: target; Open, Close,
                            // BackRef: group; Mark, Check: register
    std::uint32_t y = 0;    // Split: other
  };
  struct Node;
  class Parser;
  struct Thread {
    std::uint32_t pc;
    std::size_t start;
  };
  // Working storage of the searches of one call.
  struct Scratch {
    std::vector<Thread> current, next;
    std::vector<std::uint32_t> stack;
    std::vector<std::uint64_t> marks;  // per instruction: the last closure that visited it
    std::uint64_t mark = 0;
    // Backtracking: registers (per group: where it opened, its start and
    // end; per unbounded loop: where the iteration began) and the choices.
    std::vector<std::size_t> registers;
    struct Choice {
      std::uint32_t pc;        // resume here, or kRestore: set register `reg` back
      std::uint32_t reg;
      std::size_t pos;         // the position, or the register's old value
    };
    std::vector<Choice> choices;
  };

  std::uint32_t emit(const std::vector<Node>& nodes, std::uint32_t node, int depth);
  std::uint32_t push(Inst inst);
  void compute_first_bytes();
  bool search_with(Scratch& scratch, std::string_view text, std::size_t from, RegexMatch& match,
                   RegexBudget& budget) const;
  bool simulate(Scratch& scratch, std::string_view text, std::size_t from, RegexMatch& match,
                RegexBudget& budget) const;
  bool backtrack(Scratch& scratch, std::string_view text, std::size_t from, RegexMatch& match,
                 RegexBudget& budget) const;
  bool match_at(Scratch& scratch, std::string_view text, std::size_t start, std::size_t& end,
                RegexBudget& budget) const;
  void add_thread(Scratch& scratch, std::vector<Thread>& list, std::uint64_t mark, std::uint32_t pc,
                  std::size_t start, std::string_view text, std::size_t pos, RegexBudget& budget) const;

  std::vector<Inst> program_;
  std::vector<std::bitset<256>> classes_;
  // Bytes a match can begin with; when the expression can match empty or
  // starts with an assertion, every position must be tried.
  std::bitset<256> first_bytes_;
  bool skip_by_first_byte_ = false;
  // Back-references: the count of capturing groups and of registers the
  // backtracking matcher needs (zero groups when there are none).
  std::uint32_t groups_ = 0;
  std::uint32_t registers_ = 0;
  bool backtracks_ = false;
};

}  // namespace zenprs::builtins
