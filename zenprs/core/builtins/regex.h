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
//   ( ) and (?: ) grouping, | alternation;
//   * + ? {n} {n,} {n,m} quantifiers, greedy, or lazy with a trailing ?.
//   A `{` that does not start a well-formed quantifier is a literal.
// Not supported (refused with a message): back-references \1..\9,
// look-around, named groups and other (? forms.
//
// Matching is leftmost-first, as a backtracking matcher would find it, but
// runs as a breadth-first simulation: time grows with text length times
// expression size, never exponentially, and nothing recurses over the text.
// Every search also counts its steps against a budget, so no expression can
// keep a run busy for long.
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
  enum class Op : std::uint8_t { Byte, Any, Class, Split, Jump, AssertStart, AssertEnd, WordEdge, NotWordEdge, Match };
  struct Inst {
    Op op;
    std::uint8_t byte = 0;  // Byte
    std::uint32_t x = 0;    // Class: class index; Split: preferred; Jump: target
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
  };

  std::uint32_t emit(const std::vector<Node>& nodes, std::uint32_t node, int depth);
  std::uint32_t push(Inst inst);
  void compute_first_bytes();
  bool search_with(Scratch& scratch, std::string_view text, std::size_t from, RegexMatch& match,
                   RegexBudget& budget) const;
  void add_thread(Scratch& scratch, std::vector<Thread>& list, std::uint64_t mark, std::uint32_t pc,
                  std::size_t start, std::string_view text, std::size_t pos, RegexBudget& budget) const;

  std::vector<Inst> program_;
  std::vector<std::bitset<256>> classes_;
  // Bytes a match can begin with; when the expression can match empty or
  // starts with an assertion, every position must be tried.
  std::bitset<256> first_bytes_;
  bool skip_by_first_byte_ = false;
};

}  // namespace zenprs::builtins
