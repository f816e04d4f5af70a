/*
 * Turns an expression into a small instruction program and runs it over byte text to search or
 * replace. The constructor parses the pattern into a node tree, emits instructions from it, ends
 * them with Match and then works out which bytes can begin a match. A search runs that program on
 * one of two matchers: a simulation that advances all threads together, or, once the pattern holds
 * a back-reference, a backtracking matcher with registers. Both try the same branch order and so
 * prefer the same match. A search leaves the compiled program untouched and keeps its changing
 * state in a Scratch and the caller's budget.
 */
#include "builtins/regex.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace zenprs::builtins {
namespace {

// Bounds the recursion of the parser and of emit, since groups are what makes the tree deep. The
// outermost level is 0, so 256 nested groups pass and the next one fails.
constexpr int kMaxDepth = 256;
constexpr int kMaxRepeat = 1000;
// Needed besides the repeat limit because nested counts multiply: (?:a{1000}){1000} stays within
// 1000 per quantifier but asks for a million instructions.
constexpr std::size_t kMaxProgram = 65536;
constexpr std::size_t kMaxResult = 0x7fffffff - 64;  // what a script string can hold
// Open choices a backtracking search may hold (some 50 MB at most).
constexpr std::size_t kMaxChoices = std::size_t{1} << 21;
// Cannot clash with a real instruction index, as the program stays within kMaxProgram.
constexpr std::uint32_t kRestore = UINT32_MAX;  // a choice that sets a register back
// Marks a register that holds no position yet. Zero would not do, because it is a valid offset.
constexpr std::size_t kUnset = SIZE_MAX;

[[noreturn]] void too_complex() { throw RegexError("Regular expression too complex for the text"); }

[[noreturn]] void fail(const std::string& reason) {
  throw RegexError("Invalid regular expression: " + reason);
}

bool is_word(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Call it only for letters that is_named_set accepts, because any other letter falls into the
// whitespace case. The capital forms flip the set over all 256 values, so \D, \W and \S also
// contain the bytes from 128 up.
std::bitset<256> named_set(char letter) {
  std::bitset<256> s;
  switch (letter) {
    case 'd': case 'D':
      for (int c = '0'; c <= '9'; ++c) s.set(c);
      break;
    case 'w': case 'W':
      for (int c = 0; c < 256; ++c)
        if (is_word(static_cast<unsigned char>(c))) s.set(c);
      break;
    default:  // s, S
      for (int c : {' ', '\t', '\n', '\r', '\f'}) s.set(c);
      break;
  }
  if (letter == 'D' || letter == 'W' || letter == 'S') s.flip();
  return s;
}

bool is_named_set(char c) {
  return c == 'd' || c == 'D' || c == 'w' || c == 'W' || c == 's' || c == 'S';
}

}  // namespace

// Tree nodes refer to each other by index into one vector, since a pointer or reference would
// dangle when the vector grows. Children are added before their parent, so the root is the last
// node added.
struct Regex::Node {
  enum Type : std::uint8_t {
    Empty, Byte, Any, Class, AssertStart, AssertEnd, WordEdge, NotWordEdge, Concat, Alt, Repeat, Group,
    BackRef
  };
  Type type = Empty;
  std::uint8_t byte = 0;
  std::uint32_t cls = 0;  // Class: class index; Group, BackRef: group number
  std::vector<std::uint32_t> kids;
  int min = 0, max = 0;  // Repeat; max -1: no upper bound
  bool greedy = true;
};

// Recursive descent with one method per precedence level: alternation calls concatenation, that
// calls repetition, that calls atom, and a group in atom goes back to alternation. Each returns
// the index of the node it built and leaves pos_ just behind the text it used; errors leave by
// exception.
class Regex::Parser {
 public:
  Parser(std::string_view pattern, std::vector<Node>& nodes, std::vector<std::bitset<256>>& classes)
      : p_(pattern), nodes_(nodes), classes_(classes) {}

  std::uint32_t parse() {
    std::uint32_t root = alternation(0);
    if (pos_ < p_.size()) fail("unmatched )");  // concat stops only at | ) or the end
    // Checked only after the whole pattern is read, because a reference may stand before its
    // group: \1(a) is accepted, \2(a) is refused.
    if (highest_reference_ > groups_) fail("back-reference to a group the expression does not have");
    return root;
  }
  std::uint32_t groups() const { return groups_; }
  bool has_references() const { return highest_reference_ > 0; }

 private:
  bool at_end() const { return pos_ >= p_.size(); }
  char peek() const { return p_[pos_]; }

  std::uint32_t add(Node n) {
    nodes_.push_back(std::move(n));
    return static_cast<std::uint32_t>(nodes_.size() - 1);
  }
  std::uint32_t add_simple(Node::Type type, std::uint8_t byte = 0) {
    Node n;
    n.type = type;
    n.byte = byte;
    return add(std::move(n));
  }
  std::uint32_t add_class(const std::bitset<256>& set) {
    classes_.push_back(set);
    Node n;
    n.type = Node::Class;
    n.cls = static_cast<std::uint32_t>(classes_.size() - 1);
    return add(std::move(n));
  }

  std::uint32_t alternation(int depth) {
    if (depth > kMaxDepth) fail("nested too deeply");
    std::vector<std::uint32_t> kids{concatenation(depth)};
    while (!at_end() && peek() == '|') {
      ++pos_;
      kids.push_back(concatenation(depth));
    }
    // A lone alternative is passed up without an Alt node, so plain sequences cost no split.
    if (kids.size() == 1) return kids[0];
    Node n;
    n.type = Node::Alt;
    n.kids = std::move(kids);
    return add(std::move(n));
  }

  std::uint32_t concatenation(int depth) {
    std::vector<std::uint32_t> kids;
    while (!at_end() && peek() != '|' && peek() != ')') kids.push_back(repetition(depth));
    // An empty side is valid: "a|" and "()" produce an Empty node, which emits no instruction and
    // matches without using a byte.
    if (kids.empty()) return add_simple(Node::Empty);
    if (kids.size() == 1) return kids[0];
    Node n;
    n.type = Node::Concat;
    n.kids = std::move(kids);
    return add(std::move(n));
  }

  // A quantifier at the current position: reads it and gives its bounds.
  bool quantifier(int& min, int& max) {
    // Returning false leaves pos_ where it was, so the caller can read the same brace as a
    // literal. For the brace forms pos_ moves only after the closing brace has been found.
    if (at_end()) return false;
    switch (peek()) {
      case '*': ++pos_; min = 0; max = -1; return true;
      case '+': ++pos_; min = 1; max = -1; return true;
      case '?': ++pos_; min = 0; max = 1; return true;
      case '{': break;
      default: return false;
    }
    // {n} {n,} {n,m}; anything else is a literal brace.
    std::size_t i = pos_ + 1;
    auto number = [&](int& out) {
      std::size_t first = i;
      long value = 0;
      while (i < p_.size() && p_[i] >= '0' && p_[i] <= '9') {
        // Stops growing once past the limit, so a long digit run cannot overflow. For 99999 the
        // value halts at 9999 and is reported as 1001, while the remaining digits are still
        // consumed.
        if (value <= kMaxRepeat) value = value * 10 + (p_[i] - '0');
        ++i;
      }
      out = value > kMaxRepeat ? kMaxRepeat + 1 : static_cast<int>(value);
      return i > first;
    };
    int lo = 0, hi = 0;
    if (!number(lo)) return false;
    if (i < p_.size() && p_[i] == '}') {
      hi = lo;
    } else if (i < p_.size() && p_[i] == ',') {
      ++i;
      if (i < p_.size() && p_[i] == '}')
        hi = -1;
      else if (!number(hi) || i >= p_.size() || p_[i] != '}')
        return false;
    } else {
      return false;
    }
    // Tested after the closing brace is confirmed, so {5000} is an error but {5000x is still
    // literal text.
    if (lo > kMaxRepeat || hi > kMaxRepeat) fail("repetition count above 1000");
    if (hi != -1 && hi < lo) fail("repetition range {n,m} with m below n");
    pos_ = i + 1;
    min = lo;
    max = hi;
    return true;
  }

  std::uint32_t repetition(int depth) {
    int min = 0, max = 0;
    std::size_t start = pos_;
    // Catches patterns such as "*a", "(+" or "a|?", and also a well-formed "{2}" with nothing
    // before it.
    if (quantifier(min, max)) {
      pos_ = start;
      fail("quantifier without anything to repeat");
    }
    std::uint32_t atom_node = atom(depth);
    if (!quantifier(min, max)) return atom_node;
    bool greedy = true;
    // A question mark here means lazy, not a second quantifier, so it must be consumed before the
    // nested check: "a+?" is lazy, "a+?*" and "a**" are refused.
    if (!at_end() && peek() == '?') {
      ++pos_;
      greedy = false;
    }
    int m2, x2;
    if (quantifier(m2, x2)) fail("nested quantifier");
    Node n;
    n.type = Node::Repeat;
    n.kids = {atom_node};
    n.min = min;
    n.max = max;
    n.greedy = greedy;
    return add(std::move(n));
  }

  // Reads one byte unchecked. Concatenation calls down only when a byte is left and it is neither
  // | nor a closing parenthesis, and repetition has already ruled out a quantifier.
  std::uint32_t atom(int depth) {
    char c = p_[pos_++];
    switch (c) {
      case '(': {
        bool capturing = true;
        if (!at_end() && peek() == '?') {
          if (pos_ + 1 < p_.size() && p_[pos_ + 1] == ':')
            pos_ += 2;
          else
            fail("unsupported group form (?");
          capturing = false;
        }
        // Groups are numbered by their opening parenthesis.
        const std::uint32_t number = capturing ? ++groups_ : 0;
        // The number was taken before this recursion, which may raise groups_ further: in ((a)b)
        // the outer group is 1 and the inner one 2.
        std::uint32_t inner = alternation(depth + 1);
        if (at_end() || peek() != ')') fail("missing )");
        ++pos_;
        // The inner node stands for the whole group, so a following quantifier applies to all of
        // it, yet no group number is used up.
        if (!capturing) return inner;
        Node n;
        n.type = Node::Group;
        n.cls = number;
        n.kids = {inner};
        return add(std::move(n));
      }
      case '[': return char_class();
      case '.': return add_simple(Node::Any);
      case '^': return add_simple(Node::AssertStart);
      case '$': return add_simple(Node::AssertEnd);
      case '\\': return escape();
      default: return add_simple(Node::Byte, static_cast<std::uint8_t>(c));
    }
  }

  // \xHH or \x{HH}, the x already read.
  std::uint8_t hex_escape() {
    int value = 0;
    if (!at_end() && peek() == '{') {
      std::size_t i = pos_ + 1, first = i;
      while (i < p_.size() && hex_digit(p_[i]) >= 0) {
        value = value * 16 + hex_digit(p_[i]);
        // Checked after each digit, so the value cannot overflow however many digits follow.
        // Leading zeros are fine: \x{0041} gives 65.
        if (value > 0xff) fail("\\x{...} above FF");
        ++i;
      }
      if (i == first || i >= p_.size() || p_[i] != '}') fail("malformed \\x{...}");
      pos_ = i + 1;
      return static_cast<std::uint8_t>(value);
    }
    int digits = 0;
    // Takes at most two digits and accepts one: \x414 is byte 65 followed by a literal 4, and \x4G
    // is byte 4 followed by G.
    while (digits < 2 && !at_end() && hex_digit(peek()) >= 0) {
      value = value * 16 + hex_digit(peek());
      ++pos_;
      ++digits;
    }
    if (digits == 0) fail("\\x without hexadecimal digits");
    return static_cast<std::uint8_t>(value);
  }

  // The byte of an escape letter that stands for one byte (n, t, x, ...);
  // other letters stand for themselves.
  std::uint8_t escaped_byte(char letter) {
    switch (letter) {
      case 't': return '\t';
      case 'n': return '\n';
      case 'r': return '\r';
      case 'f': return '\f';
      case 'a': return 7;
      case 'e': return 27;
      case 'x': return hex_escape();
      default: return static_cast<std::uint8_t>(letter);
    }
  }

  std::uint32_t escape() {
    if (at_end()) fail("backslash at the end");
    char letter = p_[pos_++];
    if (is_named_set(letter)) return add_class(named_set(letter));
    if (letter == 'b') return add_simple(Node::WordEdge);
    if (letter == 'B') return add_simple(Node::NotWordEdge);
    // Zero is left out and falls through to the literal case, so \0 matches the digit 0.
    if (letter >= '1' && letter <= '9') {
      Node n;
      n.type = Node::BackRef;
      n.cls = static_cast<std::uint32_t>(letter - '0');
      highest_reference_ = std::max(highest_reference_, n.cls);
      return add(std::move(n));
    }
    return add_simple(Node::Byte, escaped_byte(letter));
  }

  // One member of a bracket class: a byte, or a named set (then `set` is
  // filled and false returned).
  bool class_member(std::uint8_t& byte, std::bitset<256>& set) {
    char c = p_[pos_++];
    if (c != '\\') {
      byte = static_cast<std::uint8_t>(c);
      return true;
    }
    if (at_end()) fail("missing ]");
    char letter = p_[pos_++];
    if (is_named_set(letter)) {
      set = named_set(letter);
      return false;
    }
    // Inside brackets \b is the backspace byte, not a word edge, and \1 to \9 are plain digits
    // because references are handled only in escape().
    byte = letter == 'b' ? 8 : escaped_byte(letter);
    return true;
  }

  std::uint32_t char_class() {
    std::bitset<256> set;
    bool negate = false;
    if (!at_end() && peek() == '^') {
      negate = true;
      ++pos_;
    }
    bool first = true;
    for (;;) {
      if (at_end()) fail("missing ]");
      // The first flag is still set after a leading ^, so both []a] and [^]a] contain a literal
      // bracket.
      if (peek() == ']' && !first) {
        ++pos_;
        break;
      }
      first = false;
      std::uint8_t lo = 0;
      std::bitset<256> named;
      if (!class_member(lo, named)) {
        set |= named;
        continue;
      }
      // A dash forms a range only when something other than ] follows it, hence [a-] holds a and
      // the dash. In [-a] the dash is itself read as the first member.
      if (pos_ + 1 < p_.size() && peek() == '-' && p_[pos_ + 1] != ']') {
        ++pos_;
        std::uint8_t hi = 0;
        if (!class_member(hi, named)) fail("a class escape as the end of a range");
        if (hi < lo) fail("range out of order in []");
        // The counter is an int because a byte counter would wrap from 255 to 0 and never end for
        // a range up to \xFF.
        for (int b = lo; b <= hi; ++b) set.set(b);
      } else {
        set.set(lo);
      }
    }
    // Flipped once all members are in, so [^a\d] excludes the letter and the digits alike.
    if (negate) set.flip();
    return add_class(set);
  }

  std::string_view p_;
  std::size_t pos_ = 0;
  std::uint32_t groups_ = 0;
  std::uint32_t highest_reference_ = 0;
  std::vector<Node>& nodes_;
  std::vector<std::bitset<256>>& classes_;
};

Regex::Regex(std::string_view pattern) {
  std::vector<Node> nodes;
  Parser parser(pattern, nodes, classes_);
  std::uint32_t root = parser.parse();
  // These three fields must be set before emit, which reads backtracks_ and hands out loop
  // registers from registers_ upwards. With two groups, registers 0 to 5 belong to the groups and
  // the first loop gets 6.
  groups_ = parser.groups();
  backtracks_ = parser.has_references();
  registers_ = 3 * groups_;
  emit(nodes, root, 0);
  // Has to come directly after emit: branches that leave the expression target the index just past
  // its last instruction, which is this Match.
  push(Inst{Op::Match});
  compute_first_bytes();
}

std::uint32_t Regex::push(Inst inst) {
  if (program_.size() >= kMaxProgram) fail("too large (repetitions included)");
  program_.push_back(inst);
  return static_cast<std::uint32_t>(program_.size() - 1);
}

// Appends the code for one node so that success runs off its end into whatever is emitted next.
// Instructions are patched by index, as push may move the vector.
std::uint32_t Regex::emit(const std::vector<Node>& nodes, std::uint32_t index, int depth) {
  const Node& n = nodes[index];
  const auto here = static_cast<std::uint32_t>(program_.size());
  switch (n.type) {
    case Node::Empty: break;
    case Node::Byte: push(Inst{Op::Byte, n.byte}); break;
    case Node::Any: push(Inst{Op::Any}); break;
    case Node::Class: push(Inst{Op::Class, 0, n.cls}); break;
    case Node::AssertStart: push(Inst{Op::AssertStart}); break;
    case Node::AssertEnd: push(Inst{Op::AssertEnd}); break;
    case Node::WordEdge: push(Inst{Op::WordEdge}); break;
    case Node::NotWordEdge: push(Inst{Op::NotWordEdge}); break;
    case Node::Concat:
      for (std::uint32_t kid : n.kids) emit(nodes, kid, depth + 1);
      break;
    case Node::Group:
      // Without back-references nobody reads the group positions, so the markers are left out and
      // the simulation does not meet them.
      if (backtracks_) push(Inst{Op::Open, 0, n.cls});
      emit(nodes, n.kids[0], depth + 1);
      if (backtracks_) push(Inst{Op::Close, 0, n.cls});
      break;
    case Node::BackRef: push(Inst{Op::BackRef, 0, n.cls}); break;
    case Node::Alt: {
      // split L1, next; L1: a; jump end; next: split L2, next2; ... last; end:
      std::vector<std::uint32_t> jumps;
      // For a|b this gives 0: split 1,3; 1: byte a; 2: jump 4; 3: byte b; 4: what follows. The
      // jump targets stay open until the last alternative has been emitted.
      for (std::size_t i = 0; i + 1 < n.kids.size(); ++i) {
        std::uint32_t split = push(Inst{Op::Split});
        program_[split].x = split + 1;
        emit(nodes, n.kids[i], depth + 1);
        jumps.push_back(push(Inst{Op::Jump}));
        program_[split].y = static_cast<std::uint32_t>(program_.size());
      }
      emit(nodes, n.kids.back(), depth + 1);
      for (std::uint32_t j : jumps) program_[j].x = static_cast<std::uint32_t>(program_.size());
      break;
    }
    case Node::Repeat: {
      // Mandatory repeats are plain copies of the body. For a{2,4} that is a, a, then split 3,6;
      // a; split 5,6; a, with both splits leaving to index 6.
      for (int i = 0; i < n.min; ++i) emit(nodes, n.kids[0], depth + 1);
      // Greed is only a matter of which branch is preferred: x enters the body when greedy and
      // leaves when lazy.
      auto order = [&](std::uint32_t split, std::uint32_t body, std::uint32_t out) {
        program_[split].x = n.greedy ? body : out;
        program_[split].y = n.greedy ? out : body;
      };
      if (n.max < 0) {
        std::uint32_t loop = push(Inst{Op::Split});
        // Backtracking needs the loop to stop when an iteration matched
        // empty; the simulation has its own guard against that.
        const std::uint32_t start = registers_;
        // Each emitted copy of a loop gets its own register, so nested or repeated loops do not
        // overwrite each other's start position.
        if (backtracks_) push(Inst{Op::Mark, 0, registers_++});
        emit(nodes, n.kids[0], depth + 1);
        if (backtracks_) push(Inst{Op::Check, 0, start});
        push(Inst{Op::Jump, 0, loop});
        order(loop, loop + 1, static_cast<std::uint32_t>(program_.size()));
      } else {
        std::vector<std::uint32_t> splits;
        for (int i = n.min; i < n.max; ++i) {
          splits.push_back(push(Inst{Op::Split}));
          emit(nodes, n.kids[0], depth + 1);
        }
        const auto out = static_cast<std::uint32_t>(program_.size());
        for (std::uint32_t s : splits) order(s, s + 1, out);
      }
      break;
    }
  }
  return here;
}

// Follows every path from the first instruction up to the first one that uses a byte. For a*b the
// result is {a, b}; a* alone reaches Match and returns with skipping left off.
void Regex::compute_first_bytes() {
  std::vector<bool> seen(program_.size());
  std::vector<std::uint32_t> stack{0};
  std::bitset<256> bytes;
  while (!stack.empty()) {
    std::uint32_t pc = stack.back();
    stack.pop_back();
    if (seen[pc]) continue;
    seen[pc] = true;
    const Inst& in = program_[pc];
    switch (in.op) {
      case Op::Byte: bytes.set(in.byte); break;
      case Op::Class: bytes |= classes_[in.x]; break;
      case Op::Jump: stack.push_back(in.x); break;
      case Op::Split:
        stack.push_back(in.x);
        stack.push_back(in.y);
        break;
      case Op::Open:
      case Op::Close:
      case Op::Mark:
      case Op::Check: stack.push_back(pc + 1); break;
      default: return;  // Any, an assertion, a back-reference or an empty match: no skipping
    }
  }
  // Getting here means no path reached Match without using a byte. Both matchers rely on this when
  // they give up at the end of the text.
  first_bytes_ = bytes;
  skip_by_first_byte_ = true;
}

void Regex::add_thread(Scratch& s, std::vector<Thread>& list, std::uint64_t mark, std::uint32_t pc,
                       std::size_t start, std::string_view text, std::size_t pos,
                       RegexBudget& budget) const {
  // Depth first, preferred branch first, so the list stays in priority order.
  s.stack.clear();
  s.stack.push_back(pc);
  while (!s.stack.empty()) {
    pc = s.stack.back();
    s.stack.pop_back();
    // A mark stands for one list at one position. The first visit has the highest priority, so
    // later ones can be dropped; this also ends loops whose body matches empty, as in (?:a*)*.
    if (s.marks[pc] == mark) continue;
    s.marks[pc] = mark;
    if (budget.steps_left == 0) throw RegexError("Regular expression too complex for the text");
    --budget.steps_left;
    const Inst& in = program_[pc];
    switch (in.op) {
      case Op::Jump: s.stack.push_back(in.x); break;
      case Op::Split:
        // The preferred branch is pushed last so that it is popped first, and all it leads to is
        // listed before the other branch is looked at.
        s.stack.push_back(in.y);
        s.stack.push_back(in.x);
        break;
      case Op::AssertStart:
        if (pos == 0) s.stack.push_back(pc + 1);
        break;
      case Op::AssertEnd:
        if (pos == text.size()) s.stack.push_back(pc + 1);
        break;
      case Op::WordEdge:
      case Op::NotWordEdge: {
        bool before = pos > 0 && is_word(static_cast<unsigned char>(text[pos - 1]));
        bool after = pos < text.size() && is_word(static_cast<unsigned char>(text[pos]));
        if ((before != after) == (in.op == Op::WordEdge)) s.stack.push_back(pc + 1);
        break;
      }
      // Only instructions that test a byte, and Match, become threads; the rest are resolved right
      // here.
      default: list.push_back(Thread{pc, start}); break;
    }
  }
}

bool Regex::search_with(Scratch& s, std::string_view text, std::size_t from, RegexMatch& match,
                        RegexBudget& budget) const {
  return backtracks_ ? backtrack(s, text, from, match, budget) : simulate(s, text, from, match, budget);
}

bool Regex::backtrack(Scratch& s, std::string_view text, std::size_t from, RegexMatch& match,
                      RegexBudget& budget) const {
  const std::size_t n = text.size();
  // Starts are tried from left to right, so the first success is the leftmost match. The end of
  // the text is included because an empty match may lie there; a from beyond it gives false.
  for (std::size_t start = from; start <= n; ++start) {
    if (skip_by_first_byte_) {
      while (start < n && !first_bytes_[static_cast<unsigned char>(text[start])]) ++start;
      if (start == n) return false;  // no match can begin here, and none is empty
    }
    std::size_t end = 0;
    if (match_at(s, text, start, end, budget)) {
      match.start = start;
      match.length = end - start;
      return true;
    }
  }
  return false;
}

// Runs one attempt from a fixed start. The choices stack mixes two kinds of entry, positions to
// resume at and old register values, and popping one either continues the search or undoes a
// write.
bool Regex::match_at(Scratch& s, std::string_view text, std::size_t start, std::size_t& end,
                     RegexBudget& budget) const {
  const std::size_t n = text.size();
  std::vector<std::size_t>& reg = s.registers;
  // Captures from a failed start must not be visible to the next one.
  reg.assign(registers_, kUnset);
  s.choices.clear();
  auto choose = [&](std::uint32_t pc, std::uint32_t r, std::size_t pos) {
    if (s.choices.size() >= kMaxChoices) too_complex();
    s.choices.push_back(Scratch::Choice{pc, r, pos});
  };
  auto set = [&](std::uint32_t r, std::size_t value) {
    // The old value goes on the stack above the choices made earlier, so it is put back before any
    // of them resumes.
    choose(kRestore, r, reg[r]);
    reg[r] = value;
  };
  choose(0, 0, start);
  while (!s.choices.empty()) {
    const Scratch::Choice c = s.choices.back();
    s.choices.pop_back();
    if (c.pc == kRestore) {
      reg[c.reg] = c.pos;
      continue;
    }
    std::uint32_t pc = c.pc;
    std::size_t pos = c.pos;
    for (bool alive = true; alive;) {
      if (budget.steps_left == 0) too_complex();
      --budget.steps_left;
      const Inst& in = program_[pc];
      // At the end of the text this is -1, which equals no byte and fails Any and Class. A live
      // path therefore never has pos beyond n; the extra increment of a failed step is discarded
      // with it.
      const int byte = pos < n ? static_cast<unsigned char>(text[pos]) : -1;
      switch (in.op) {
        case Op::Byte: alive = byte == in.byte; ++pos; ++pc; break;
        case Op::Any: alive = byte >= 0; ++pos; ++pc; break;
        case Op::Class: alive = byte >= 0 && classes_[in.x][static_cast<std::size_t>(byte)]; ++pos; ++pc; break;
        case Op::Split: choose(in.y, 0, pos); pc = in.x; break;
        case Op::Jump: pc = in.x; break;
        case Op::AssertStart: alive = pos == 0; ++pc; break;
        case Op::AssertEnd: alive = pos == n; ++pc; break;
        case Op::WordEdge:
        case Op::NotWordEdge: {
          bool before = pos > 0 && is_word(static_cast<unsigned char>(text[pos - 1]));
          bool after = byte >= 0 && is_word(static_cast<unsigned char>(byte));
          alive = (before != after) == (in.op == Op::WordEdge);
          ++pc;
          break;
        }
        // Group g keeps where it opened, and its last match, in registers
        // 3(g-1) .. 3(g-1)+2: a reference inside the group sees the match
        // of the iteration before.
        case Op::Open: set(3 * (in.x - 1), pos); ++pc; break;
        case Op::Close: {
          // The start is copied only on closing. Group 2 uses registers 3 to 5: opened at 4 and
          // closed at 7, it ends with 4, 4, 7.
          const std::uint32_t r = 3 * (in.x - 1);
          set(r + 1, reg[r]);
          set(r + 2, pos);
          ++pc;
          break;
        }
        case Op::Mark: set(in.x, pos); ++pc; break;
        // An iteration that ends where it began dies here, and the search falls back to an older
        // choice, such as leaving the loop before that iteration.
        case Op::Check: alive = pos != reg[in.x]; ++pc; break;
        case Op::BackRef: {
          const std::uint32_t r = 3 * (in.x - 1);
          const std::size_t from = reg[r + 1], to = reg[r + 2];
          alive = from != kUnset && to != kUnset;
          if (alive) {
            const std::size_t length = to - from;
            // The comparison is charged by its length, since a single instruction may otherwise
            // compare a large part of the text for one step.
            if (budget.steps_left < length) too_complex();
            budget.steps_left -= length;
            // The length is tested first so the comparison stays inside the text. A group that
            // captured nothing has length 0 and passes.
            alive = length <= n - pos && text.compare(pos, length, text.substr(from, length)) == 0;
            pos += length;
          }
          ++pc;
          break;
        }
        // Branches are explored in order of preference, so the first Match reached is the wanted
        // one even if a longer one exists.
        case Op::Match:
          end = pos;
          return true;
      }
    }
  }
  return false;
}

// Keeps one ordered thread list per position and moves all threads over the same byte. The order
// is the priority, and each instruction appears at most once per list, which bounds the work per
// byte by the program size.
bool Regex::simulate(Scratch& s, std::string_view text, std::size_t from, RegexMatch& match,
                     RegexBudget& budget) const {
  const std::size_t n = text.size();
  if (from > n) return false;
  // Marks start at 0 while the counter is raised before use, so nothing counts as visited at
  // first. The counter keeps rising across the searches sharing this Scratch, which saves clearing
  // the array.
  if (s.marks.size() != program_.size()) s.marks.assign(program_.size(), 0);
  s.current.clear();
  bool matched = false;
  std::size_t pos = from;
  std::uint64_t current_mark = ++s.mark;
  for (;;) {
    if (!matched) {
      // Skipping is possible only with no thread running, because a running thread has to see each
      // byte.
      if (s.current.empty() && skip_by_first_byte_) {
        while (pos < n && !first_bytes_[static_cast<unsigned char>(text[pos])]) ++pos;
        if (pos == n) return false;  // no match can begin here, and none is empty
        // The position may have moved, so visits recorded under the previous mark no longer apply.
        current_mark = ++s.mark;
      }
      // A match starting here ranks below every thread already running.
      add_thread(s, s.current, current_mark, 0, pos, text, pos, budget);
    }
    if (s.current.empty()) {
      // An empty list after a match means no better thread is left. Before a match it only means
      // that nothing can start here, as with ^a past offset 0, so the next position is tried.
      if (matched || pos >= n) break;
      ++pos;
      current_mark = ++s.mark;
      continue;
    }
    const std::uint64_t next_mark = ++s.mark;
    s.next.clear();
    const int byte = pos < n ? static_cast<unsigned char>(text[pos]) : -1;
    for (const Thread& t : s.current) {
      if (budget.steps_left == 0) throw RegexError("Regular expression too complex for the text");
      --budget.steps_left;
      const Inst& in = program_[t.pc];
      bool advance = false;
      switch (in.op) {
        case Op::Byte: advance = byte == in.byte; break;
        case Op::Any: advance = byte >= 0; break;
        case Op::Class: advance = byte >= 0 && classes_[in.x][static_cast<std::size_t>(byte)]; break;
        case Op::Match:
          // Threads of higher priority may already be in s.next and can replace this result later:
          // a+ on "aa" records length 1, then 2.
          matched = true;
          match.start = t.start;
          match.length = pos - t.start;
          break;
        default: break;
      }
      // Leaves the loop over threads. With a|ab on "ab" the first alternative matches and the
      // thread still waiting for b is dropped, so the result is "a".
      if (in.op == Op::Match) break;  // threads after this one rank lower
      if (advance) add_thread(s, s.next, next_mark, t.pc + 1, t.start, text, pos + 1, budget);
    }
    std::swap(s.current, s.next);
    current_mark = next_mark;
    // The pass at the end of the text has already run at this point; it is needed so that threads
    // standing on Match there are counted.
    if (pos >= n) break;
    ++pos;
  }
  return matched;
}

bool Regex::search(std::string_view text, std::size_t from, RegexMatch& match,
                   RegexBudget& budget) const {
  Scratch scratch;
  return search_with(scratch, text, from, match, budget);
}

std::string Regex::replace_all(std::string_view text, std::string_view replacement,
                               RegexBudget& budget) const {
  Scratch scratch;
  std::string out;
  std::size_t from = 0, copied = 0;
  RegexMatch m;
  // The remaining room is compared rather than a sum, which cannot wrap because out never exceeds
  // the limit.
  auto append = [&](std::string_view piece) {
    if (piece.size() > kMaxResult - out.size()) throw std::bad_alloc();
    out.append(piece);
  };
  // All searches here draw on the same budget, so many cheap matches can exhaust it together.
  while (from <= text.size() && search_with(scratch, text, from, m, budget)) {
    append(text.substr(copied, m.start - copied));
    append(replacement);
    copied = m.start + m.length;
    // An empty match leaves copied behind, so the byte stepped over is still copied by the next
    // append. Replacing x* with "-" in "abc" gives "-a-b-c-"; in "axb" it gives "-a--b-", as an
    // empty match directly after a non-empty one counts too.
    from = m.length == 0 ? m.start + 1 : copied;
  }
  append(text.substr(copied));
  return out;
}

}  // namespace zenprs::builtins
