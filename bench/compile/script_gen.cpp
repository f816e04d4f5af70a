/*
 * Grows a random program in two languages at once. Each grammar method returns a Pair whose halves
 * come from the same random draws, so the texts keep the same shape while operators, built-ins and
 * block syntax differ. run() writes the declarations, then appends top-level statements until a
 * size is reached; statement() recurses through body() and statements() for nested blocks and
 * calls the expression methods for operands. All choices come from the one engine rng_, so adding,
 * removing or reordering a draw changes everything generated after it.
 */
#include "script_gen.h"

#include <random>
#include <string>
#include <vector>

namespace compilebench {
namespace {

// One piece of program text in both languages.
struct Pair {
  // Both halves must stem from one set of draws. Picking a name separately for each half would
  // make the programs differ.
  std::string zen, lua;
};

// run() declares every name in these three tables in both heads, so a name added here is declared
// without further work. The table also fixes the type the expression methods assume for it.
const char* const kInts[] = {"i", "j", "k", "n", "total", "count", "idx", "px", "py", "step", "level", "score"};
const char* const kReals[] = {"r", "ratio", "speed", "angle", "volume"};
const char* const kStrings[] = {"s", "name", "caption", "line", "part", "msg"};
// literal_string() puts quotes around these words without escaping, so a word must not contain a
// double quote or a backslash.
const char* const kWords[] = {"Intro", "next page", "chapter ", "OK", "Cancel", "sound.wav", "title", " - ",
                              "picture", "A", "back", "Hello, reader"};

constexpr const char* kZenBreak = "\r\n";
constexpr const char* kLuaBreak = "\n";

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}

  // Returns the finished texts. Size is measured on the book script only; the Lua text simply
  // follows it statement by statement.
  Scripts run(std::size_t target_bytes) {
    Scripts out;
    std::string zen_head = "' Generated page script: counters, captions, layout and sound choices";
    zen_head += kZenBreak;
    std::string lua_head = "-- Generated page script: counters, captions, layout and sound choices\n";
    // string_atom() writes trim(...) in both languages, and Lua's string library has no such
    // function, so the head defines it. The extra parentheses around gsub drop its second result,
    // the replacement count.
    lua_head += "local function trim(s) return (string.gsub(s, \"^%s*(.-)%s*$\", \"%1\")) end\n";
    lua_head += "local function main()\n";
    for (const char* v : kInts) {
      zen_head += std::string("var ") + v + " : integer;" + kZenBreak;
      lua_head += std::string("  local ") + v + kLuaBreak;
    }
    for (const char* v : kReals) {
      zen_head += std::string("var ") + v + " : real;" + kZenBreak;
      lua_head += std::string("  local ") + v + kLuaBreak;
    }
    for (const char* v : kStrings) {
      zen_head += std::string("var ") + v + " : string;" + kZenBreak;
      lua_head += std::string("  local ") + v + kLuaBreak;
    }
    // The bounds match the index expressions used later: "mod 20 + 1" and "mod 10 + 1". An index
    // variable of 45 gives values[6] and labels[6].
    zen_head += std::string("var values[1..20] : integer;") + kZenBreak + "var labels[1..10] : string;" + kZenBreak;
    lua_head += "  local values = {}\n  local labels = {}\n";
    zen_head += std::string("begin") + kZenBreak;
    // Starts with a line break because the last statement is appended without a separator or break
    // of its own.
    const std::string zen_tail = std::string(kZenBreak) + "end." + kZenBreak;
    const std::string lua_tail = "\nend\nmain()\n";

    std::string zen_body, lua_body;
    // Book-sized scripts: at most about 32 KB.
    const std::size_t hard_limit = 32000;
    // A statement is generated first and measured afterwards. One that would pass the hard limit
    // is dropped and ends the loop, even if a shorter one might still have fitted.
    for (;;) {
      const Pair s = statement(2, 0);
      // The exact size of the book script if this statement is accepted. The 3 is the separator,
      // ';' plus CR LF, which the first statement doesn't need.
      const std::size_t grown = zen_head.size() + zen_body.size() + (zen_body.empty() ? 0 : 3) + s.zen.size() +
                                zen_tail.size();
      if (grown > hard_limit) break;
      if (!zen_body.empty()) {
        zen_body += std::string(";") + kZenBreak;
        lua_body += kLuaBreak;
      }
      zen_body += s.zen;
      lua_body += s.lua;
      // Counts top-level statements only; those nested inside if, while, for or case are not
      // added.
      ++out.statements;
      // Tested after appending, so the script may overshoot the target by part of one statement,
      // and a target of 0 still asks for one statement.
      if (grown >= target_bytes) break;
    }
    out.zen = zen_head + zen_body + zen_tail;
    out.lua = lua_head + lua_body + lua_tail;
    return out;
  }

 private:
  // Gives 0 to n - 1. n must be positive, as it is the divisor.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
  bool chance(int percent) { return pick(100) < percent; }
  // Takes the array by reference so that its length comes from the type; a table can grow without
  // any count being edited.
  template <std::size_t N>
  const char* any(const char* const (&list)[N]) {
    return list[pick(static_cast<int>(N))];
  }
  static Pair same(const std::string& text) { return {text, text}; }
  // Adds no parentheses, so precedence decides the grouping: joining "i + j" and "k" with "*"
  // gives "i + j * k". Callers that want the left side kept whole must bracket it first.
  static Pair bin(const Pair& a, const char* zop, const char* lop, const Pair& b) {
    return {a.zen + " " + zop + " " + b.zen, a.lua + " " + lop + " " + b.lua};
  }
  Pair literal_string() { return same(std::string("\"") + any(kWords) + "\""); }
  // Gives 1 to 12, never 0, because int_expr() uses it as the divisor of mod and div.
  Pair small_int() { return same(std::to_string(1 + pick(12))); }

  Pair int_atom() {
    switch (pick(9)) {
      case 0:
      case 1:
      case 2: return same(any(kInts));
      case 3: return same(std::to_string(pick(1000)));
      case 4: {
        const std::string v = any(kInts);
        return {"values[" + v + " mod 20 + 1]", "values[" + v + " % 20 + 1]"};
      }
      case 5: {
        const std::string v = any(kStrings);
        return {"strlen(" + v + ")", "string.len(" + v + ")"};
      }
      case 6: {
        const std::string v = any(kStrings);
        const Pair w = literal_string();
        // The arguments change places: pos takes the searched word first, string.find takes the
        // text first.
        return {"pos(" + w.zen + ", " + v + ")", "string.find(" + v + ", " + w.lua + ")"};
      }
      case 7: {
        const std::string v = any(kReals);
        // Lua's math library has no round, so adding 0.5 before floor does it: 1.5 * 2.5 is 3.75,
        // and floor(4.25) gives 4.
        return chance(50) ? Pair{"round(" + v + " * 2.5)", "math.floor(" + v + " * 2.5 + 0.5)"}
                          : Pair{"trunc(" + v + ")", "math.floor(" + v + ")"};
      }
      default: {
        const std::string n = std::to_string(2 + pick(99));
        return {"random(" + n + ")", "math.random(" + n + ")"};
      }
    }
  }

  // Inside a condition a parenthesis opens a condition, so arithmetic is
  // left unparenthesised there.
  Pair int_expr(int depth, bool in_condition) {
    // Ends the recursion: each level passes depth - 1, and at any level there is a 35 percent
    // chance of stopping early with a single atom.
    if (depth <= 0 || chance(35)) return int_atom();
    Pair a = int_expr(depth - 1, in_condition);
    switch (pick(6)) {
      case 0:
      case 1: a = bin(a, "+", "+", int_expr(depth - 1, in_condition)); break;
      case 2: a = bin(a, "-", "-", int_atom()); break;
      case 3: a = bin(a, "*", "*", int_atom()); break;
      case 4: a = bin(a, "mod", "%", small_int()); break;
      default: a = bin(a, "div", "//", small_int()); break;
    }
    // Brackets what has been built so far so that the multiplication applies to all of it. Skipped
    // in conditions, where the flag is handed down to the nested calls too.
    if (!in_condition && chance(25)) {
      a = {"(" + a.zen + ")", "(" + a.lua + ")"};
      a = bin(a, "*", "*", int_atom());
    }
    return a;
  }

  Pair real_atom() {
    switch (pick(6)) {
      case 0:
      case 1: return same(any(kReals));
      // The second number is written without leading zeros, so draws of 7 and 5 give 7.5, not
      // 7.05.
      case 2: return same(std::to_string(pick(100)) + "." + std::to_string(pick(100)));
      case 3: {
        const std::string v = any(kInts);
        return {"sqrt(" + v + ")", "math.sqrt(" + v + ")"};
      }
      case 4: {
        const std::string v = any(kReals);
        return {"abs(" + v + ")", "math.abs(" + v + ")"};
      }
      default: {
        const std::string v = any(kReals);
        return chance(50) ? Pair{"sin(" + v + ")", "math.sin(" + v + ")"}
                          : Pair{"cos(" + v + ")", "math.cos(" + v + ")"};
      }
    }
  }

  Pair real_expr() {
    Pair a = real_atom();
    // Adds 0 to 2 further terms, so an expression has one to three.
    const int terms = pick(3);
    for (int t = 0; t < terms; ++t) {
      switch (pick(4)) {
        case 0: a = bin(a, "+", "+", real_atom()); break;
        case 1: a = bin(a, "-", "-", real_atom()); break;
        case 2: a = bin(a, "*", "*", real_atom()); break;
        default: {
          const std::string v = any(kInts);
          a = bin(a, "+", "+", Pair{v + " / 4", v + " / 4"});
        }
      }
    }
    return a;
  }

  Pair string_atom() {
    switch (pick(10)) {
      case 0:
      case 1: return same(any(kStrings));
      case 2: return literal_string();
      case 3: {
        const std::string v = any(kStrings), n = std::to_string(1 + pick(8));
        return {"left(" + v + ", " + n + ")", "string.sub(" + v + ", 1, " + n + ")"};
      }
      case 4: {
        const std::string v = any(kStrings), n = std::to_string(1 + pick(8));
        // A negative start makes string.sub count from the end, so -3 takes the last three
        // characters.
        return {"right(" + v + ", " + n + ")", "string.sub(" + v + ", -" + n + ")"};
      }
      case 5: {
        const std::string v = any(kStrings), a = std::to_string(1 + pick(5)), b = std::to_string(1 + pick(6));
        return {"mid(" + v + ", " + a + ", " + b + ")", "string.sub(" + v + ", " + a + ", " + b + ")"};
      }
      case 6: {
        const Pair x = int_expr(1, false);
        return {"str(" + x.zen + ")", "tostring(" + x.lua + ")"};
      }
      case 7: {
        const std::string v = any(kStrings);
        return chance(50) ? Pair{"ucase(" + v + ")", "string.upper(" + v + ")"}
                          : Pair{"trim(" + v + ")", "trim(" + v + ")"};
      }
      case 8: {
        const std::string v = any(kInts);
        return {"labels[" + v + " mod 10 + 1]", "labels[" + v + " % 10 + 1]"};
      }
      default: {
        const std::string v = any(kInts);
        // 65 is the code of 'A', and the remainder moves it through the alphabet: a value of 27
        // gives 66, 'B'.
        return {"chr(65 + " + v + " mod 26)", "string.char(65 + " + v + " % 26)"};
      }
    }
  }

  Pair string_expr() {
    Pair a = string_atom();
    const int more = pick(3);
    for (int t = 0; t < more; ++t) a = bin(a, "+", "..", string_atom());
    return a;
  }

  Pair relation() {
    // The two tables are parallel: one index selects from both, so they must keep the same order,
    // and pick(6) must match their length.
    static const char* const kZenOps[] = {"<", ">", "<=", ">=", "=", "<>"};
    static const char* const kLuaOps[] = {"<", ">", "<=", ">=", "==", "~="};
    switch (pick(5)) {
      case 0: {
        const bool equal = chance(50);
        return bin(same(any(kStrings)), equal ? "=" : "<>", equal ? "==" : "~=", literal_string());
      }
      case 1: return bin(same(any(kReals)), "<", "<", real_atom());
      default: {
        const int op = pick(6);
        return bin(int_expr(1, true), kZenOps[op], kLuaOps[op], int_expr(1, true));
      }
    }
  }

  Pair condition() {
    // Brackets each relation before a logical operator is applied. In Lua, "not a < b" would
    // otherwise be read as "(not a) < b".
    auto wrap = [](const Pair& p) { return Pair{"(" + p.zen + ")", "(" + p.lua + ")"}; };
    switch (pick(6)) {
      case 0: return bin(wrap(relation()), "and", "and", wrap(relation()));
      case 1: return bin(wrap(relation()), "or", "or", wrap(relation()));
      case 2: {
        const Pair r = wrap(relation());
        return {"not " + r.zen, "not " + r.lua};
      }
      default: return relation();
    }
  }

  // indent must not be negative, since the cast would turn it into a huge length. It starts at 2
  // in run() and only grows.
  static std::string pad(int indent) { return std::string(static_cast<std::size_t>(indent), ' '); }

  // Statements of a block, joined; the book script separates them by ';'.
  Pair statements(int indent, int depth, int count) {
    // Separators go between statements, not after the last one; a caller that adds more text
    // behind the block must write its own ';'.
    Pair out;
    for (int i = 0; i < count; ++i) {
      const Pair s = statement(indent, depth);
      if (i) {
        out.zen += std::string(";") + kZenBreak;
        out.lua += kLuaBreak;
      }
      out.zen += s.zen;
      out.lua += s.lua;
    }
    return out;
  }

  // The body of if/for: one statement, or begin ... end; Lua closes it later.
  Pair body(int indent, int depth) {
    if (depth >= 3 || chance(40)) return statement(indent + 2, depth + 1);
    const Pair inner = statements(indent + 2, depth + 1, 2 + pick(3));
    // Only the book script gets begin and end here. The Lua half is the bare statements, so the
    // caller has to write the closing "end".
    return {pad(indent) + "begin" + kZenBreak + inner.zen + kZenBreak + pad(indent) + "end", inner.lua};
  }

  // kind is a percentage: below 62 are the simple statements, then come if (16), while (6), for
  // (9) and case (7).
  Pair statement(int indent, int depth) {
    const std::string in = pad(indent);
    int kind = pick(100);
    // Draws again among the simple kinds, which keeps their relative weights. As nested statements
    // get depth + 1, at most three compound statements enclose one another.
    if (depth >= 3 && kind >= 62) kind = pick(62);  // no deeper nesting
    if (kind < 20) {
      const std::string v = any(kInts);
      const Pair e = int_expr(3, false);
      return {in + v + " := " + e.zen, in + v + " = " + e.lua};
    }
    if (kind < 36) {
      const std::string v = any(kStrings);
      const Pair e = string_expr();
      return {in + v + " := " + e.zen, in + v + " = " + e.lua};
    }
    if (kind < 44) {
      const std::string v = any(kReals);
      const Pair e = real_expr();
      return {in + v + " := " + e.zen, in + v + " = " + e.lua};
    }
    if (kind < 50) {
      const std::string v = any(kInts);
      const Pair e = int_expr(2, false);
      return {in + "values[" + v + " mod 20 + 1] := " + e.zen, in + "values[" + v + " % 20 + 1] = " + e.lua};
    }
    if (kind < 54) {
      const std::string v = any(kInts);
      const Pair e = string_expr();
      return {in + "labels[" + v + " mod 10 + 1] := " + e.zen, in + "labels[" + v + " % 10 + 1] = " + e.lua};
    }
    if (kind < 62) {
      const Pair e = string_expr();
      return {in + "debugprint(" + e.zen + ")", in + "print(" + e.lua + ")"};
    }
    if (kind < 78) {
      const Pair c = condition();
      const Pair then_part = body(indent, depth);
      Pair out{in + "if " + c.zen + " then" + kZenBreak + then_part.zen,
               in + "if " + c.lua + " then" + kLuaBreak + then_part.lua};
      if (chance(45)) {
        const Pair else_part = body(indent, depth);
        out.zen += kZenBreak + in + "else" + kZenBreak + else_part.zen;
        out.lua += kLuaBreak + in + "else" + kLuaBreak + else_part.lua;
      }
      out.lua += kLuaBreak + in + "end";
      return out;
    }
    if (kind < 84) {
      const std::string v = any(kInts), limit = std::to_string(5 + pick(50));
      Pair c = bin(same(v), "<", "<", same(limit));
      if (chance(50)) {
        const Pair r = relation();
        c = {"(" + c.zen + ") and (" + r.zen + ")", "(" + c.lua + ") and (" + r.lua + ")"};
      }
      // Doesn't use body(), because the counter step must follow the inner statements within the
      // same block. That also is why a ';' is written after them below.
      const Pair inner = statements(indent + 2, depth + 1, 1 + pick(3));
      const std::string step_zen = pad(indent + 2) + v + " := " + v + " + 1";
      const std::string step_lua = pad(indent + 2) + v + " = " + v + " + 1";
      return {in + "while " + c.zen + " do" + kZenBreak + in + "begin" + kZenBreak + inner.zen + ";" + kZenBreak +
                  step_zen + kZenBreak + in + "end",
              in + "while " + c.lua + " do" + kLuaBreak + inner.lua + kLuaBreak + step_lua + kLuaBreak + in + "end"};
    }
    if (kind < 93) {
      // from is 1 to 5 and to is 6 to 35, so from is always the smaller and the range is never
      // empty in either direction.
      const std::string v = any(kInts), from = std::to_string(1 + pick(5)), to = std::to_string(6 + pick(30));
      const Pair inner = body(indent, depth);
      if (chance(70))
        return {in + "for " + v + " := " + from + " to " + to + " do" + kZenBreak + inner.zen,
                in + "for " + v + " = " + from + ", " + to + " do" + kLuaBreak + inner.lua + kLuaBreak + in + "end"};
      // Counting down swaps the bounds. Lua needs the explicit -1, since with its default step of
      // 1 the loop would not run at all.
      return {in + "for " + v + " := " + to + " downto " + from + " do" + kZenBreak + inner.zen,
              in + "for " + v + " = " + to + ", " + from + ", -1 do" + kLuaBreak + inner.lua + kLuaBreak + in +
                  "end"};
    }
    // case with single labels, a label list and a range; Lua has an
    // if/elseif chain for it.
    const std::string v = any(kInts);
    Pair out{in + "case " + v + " of" + kZenBreak, ""};
    const std::string in2 = pad(indent + 2);
    // label is the lowest number still free. Each arm moves it past its own labels so that arms
    // never overlap: from 2, a list "2, 4" moves it to 5, and a range "5..8" then moves it to 9.
    int label = 1 + pick(3);
    const int arms = 2 + pick(3);
    for (int a = 0; a < arms; ++a) {
      std::string zl, ll;
      switch (pick(3)) {
        case 0:
          zl = std::to_string(label);
          ll = v + " == " + std::to_string(label);
          label += 1;
          break;
        case 1:
          zl = std::to_string(label) + ", " + std::to_string(label + 2);
          ll = v + " == " + std::to_string(label) + " or " + v + " == " + std::to_string(label + 2);
          label += 3;
          break;
        default:
          zl = std::to_string(label) + ".." + std::to_string(label + 3);
          ll = v + " >= " + std::to_string(label) + " and " + v + " <= " + std::to_string(label + 3);
          label += 4;
      }
      const Pair arm = statement(indent + 4, depth + 1);
      out.zen += in2 + zl + ":" + kZenBreak + arm.zen + ";" + kZenBreak;
      // The first arm opens the chain with "if" and later ones continue it with "elseif", so the
      // single "end" after the else part closes them all.
      out.lua += in + (a ? "elseif " : "if ") + ll + " then" + kLuaBreak + arm.lua + kLuaBreak;
    }
    const Pair other = statement(indent + 2, depth + 1);
    out.zen += in + "else" + kZenBreak + other.zen + ";" + kZenBreak + in + "end";
    out.lua += in + "else" + kLuaBreak + other.lua + kLuaBreak + in + "end";
    return out;
  }

  std::mt19937 rng_;
};

}  // namespace

// Each call seeds a new Generator, so earlier calls have no influence on the result.
Scripts generate(std::uint32_t seed, std::size_t target_bytes) { return Generator(seed).run(target_bytes); }

}  // namespace compilebench
