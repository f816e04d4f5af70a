/*
 * Writes a random script by running a grammar backwards: each method produces one kind of phrase
 * and lets numbers drawn from the input choose among its forms. The depth handed down grows with
 * nesting, and past a limit only forms without further nesting remain, so generation ends whatever
 * the input holds. The methods share no state but the byte source, so adding, removing or
 * reordering draws changes the script that a saved input stands for.
 */
#include "script_gen.h"

#include <string>

namespace enginepaths {

namespace {

class Generator {
 public:
  explicit Generator(ByteSource& in) : in_(in) {}

  std::string script() {
    // Fixed text that uses no input. Each variable the methods below mention must be declared
    // here, including one f and one w counter for each of the four loop levels.
    std::string s =
        "var a[1..5] : integer;\nvar b[1..4] : real;\nvar x : integer;\nvar y : integer;\n"
        "var r : real;\nvar s : string;\nvar t : string;\nvar c : char;\n"
        "var f1 : integer;\nvar f2 : integer;\nvar f3 : integer;\nvar f4 : integer;\n"
        "var w1 : integer;\nvar w2 : integer;\nvar w3 : integer;\nvar w4 : integer;\n"
        "var global g : integer;\nvar global h[1..3] : integer;\n"
        "begin\n";
    int n = 1 + in_.pick(6);
    // The separator goes before each statement but the first, so none trails the last one.
    for (int i = 0; i < n; ++i) s += (i ? ";\n" : "") + statement(0);
    return s + "\nend.";
  }

 private:
  std::string small() { return std::to_string(in_.pick(8)); }

  // Integer operands, terms and expressions.
  std::string int_operand(int depth) {
    // The end of the recursion: past depth 4 an operand is a digit or x.
    if (depth > 4) return in_.pick(2) ? small() : "x";
    switch (in_.pick(14)) {
      case 0: return "123456789";
      case 1: return "x";
      case 2: return "y";
      // Reads may use any index, so range errors are part of what gets compared; only stores are
      // held near the array.
      case 3: return "a[" + int_expr(depth + 1) + "]";
      case 4: return "g";
      case 5: return "h[" + int_expr(depth + 1) + "]";
      case 6: return "f1";
      case 7: return "w1";
      case 8: return "(" + int_expr(depth + 1) + ")";
      case 9: return "not " + int_operand(depth + 1);
      case 10: return "strlen(" + text(depth + 1) + ")";
      default: return small();
    }
  }

  std::string int_term(int depth) {
    std::string t = int_operand(depth);
    static const char* const ops[] = {" * ", " div ", " mod ", " and "};
    // Up to two more operands, none past depth 3. The ops tables rely on pick(n) staying below n.
    int n = depth > 3 ? 0 : in_.pick(3);
    for (int i = 0; i < n; ++i) t += ops[in_.pick(4)] + int_operand(depth + 1);
    return t;
  }

  std::string int_expr(int depth) {
    std::string e = in_.pick(6) == 0 ? "-" + int_term(depth) : int_term(depth);
    // A signed term stands alone, as in "-x * 2". No operand starts with a minus, so this test
    // sees only the sign added above.
    if (e[0] == '-') return e;
    static const char* const ops[] = {" + ", " - ", " or "};
    int n = depth > 3 ? 0 : in_.pick(3);
    for (int i = 0; i < n; ++i) e += ops[in_.pick(3)] + int_term(depth + 1);
    return e;
  }

  // Real operands and expressions.
  std::string real_operand(int depth) {
    if (depth > 4) return "r";
    switch (in_.pick(8)) {
      case 0: return "2.5";
      case 1: return "0.125";
      // Too large for a signed 64-bit integer, so the value has to be carried as a real.
      case 2: return "100000000000000000000";
      case 3: return "r";
      case 4: return "b[" + int_expr(depth + 1) + "]";
      case 5: return "(" + real_expr(depth + 1) + ")";
      // Integer operands turn up inside real expressions, which brings in mixed arithmetic.
      default: return int_operand(depth + 1);
    }
  }

  std::string real_expr(int depth) {
    std::string e = real_operand(depth);
    static const char* const ops[] = {" * ", " / ", " + ", " - "};
    int n = depth > 3 ? 0 : in_.pick(3);
    for (int i = 0; i < n; ++i) e += ops[in_.pick(4)] + real_operand(depth + 1);
    return e;
  }

  std::string expr(int depth) { return int_expr(depth); }

  std::string text(int depth) {
    std::string t;
    // Past depth 3 only the first two forms can be drawn, and neither nests.
    switch (depth > 3 ? in_.pick(2) : in_.pick(6)) {
      case 0: t = "\"ab\""; break;
      case 1: t = "s"; break;
      case 2: t = "str(" + int_expr(depth + 1) + ")"; break;
      case 3: t = "mid(" + text(depth + 1) + ", " + expr(depth + 1) + ", " + small() + ")"; break;
      case 4: t = "t"; break;
      default: t = "\"\""; break;
    }
    if (depth < 3 && in_.pick(3) == 0) t += " + " + text(depth + 1);
    return t;
  }

  std::string condition(int depth) {
    static const char* const rel[] = {" < ", " > ", " = ", " <> ", " <= ", " >= "};
    // 3 has no case of its own and lands in default, so deep conditions become a plain integer
    // comparison.
    switch (depth > 3 ? 3 : in_.pick(7)) {
      case 0: return text(depth + 1) + rel[in_.pick(6)] + text(depth + 1);
      case 1: return "(" + condition(depth + 1) + ") and (" + condition(depth + 1) + ")";
      case 2: return "(" + condition(depth + 1) + ") or (" + condition(depth + 1) + ")";
      case 4: return real_expr(depth + 1) + rel[in_.pick(6)] + real_expr(depth + 1);
      default: return int_expr(depth + 1) + rel[in_.pick(6)] + int_expr(depth + 1);
    }
  }

  std::string block(int depth) {
    std::string s = "begin ";
    int n = 1 + in_.pick(3);
    for (int i = 0; i < n; ++i) s += (i ? "; " : "") + statement(depth + 1);
    return s + " end";
  }

  std::string statement(int depth) {
    // Past depth 3 only the first four forms are left, and none contains a statement. Loops
    // therefore start at depths 0 to 3 and use counters 1 to 4.
    int choices = depth > 3 ? 4 : 14;
    switch (in_.pick(choices)) {
      case 0: return "x := " + expr(depth);
      // Stores stay near the array (errors below it): a wild store could
      // reach a loop counter, and the script would not end.
      case 1: return "a[(" + expr(depth) + ") mod 5 + 1] := " + expr(depth);
      case 2: return "debugprint(" + expr(depth) + ")";
      case 3: return "s := " + text(depth);
      case 4: return "r := " + real_expr(depth);
      case 5: return "g := " + expr(depth);
      case 6: {
        // One counter per nesting level (loops nest at most four deep).
        std::string v = "f" + std::to_string(depth + 1);
        const char* dir = in_.pick(3) == 0 ? " downto " : " to ";
        // Both ends lie within small numbers, so a loop stays short; a start beyond the end, such
        // as "5 to 2", can be drawn too.
        return "for " + v + " := " + small() + dir + (in_.pick(3) ? small() : "y mod 8") + " do " +
               statement(depth + 1);
      }
      case 7: {
        std::string w = "w" + std::to_string(depth + 1);
        // The counter is stepped before the body runs, so nothing in the body can skip the step.
        // Inner loops use higher-numbered counters and no other statement assigns a w variable.
        // With a limit of 3 the body runs for w = 1, 2 and 3.
        return "begin " + w + " := 0; while " + w + " < " + small() + " do begin " + w + " := " + w +
               " + 1; " + statement(depth + 1) + " end end";
      }
      case 8:
        return "if " + condition(depth) + " then " + statement(depth + 1) +
               (in_.pick(2) ? " else " + statement(depth + 1) : "");
      case 9: {
        std::string c = "case " + expr(depth) + " of ";
        int n = 1 + in_.pick(3);
        for (int i = 0; i < n; ++i) {
          // Each arm draws its labels independently, so arms may overlap: lo = 4 can give "4..6"
          // in one and "4, 6" in the next.
          int lo = in_.pick(6);
          switch (in_.pick(3)) {
            case 0: c += std::to_string(lo) + ".." + std::to_string(lo + in_.pick(3)); break;
            case 1: c += std::to_string(lo) + ", " + std::to_string(lo + 2); break;
            default: c += std::to_string(lo); break;
          }
          c += ": " + statement(depth + 1) + "; ";
        }
        if (in_.pick(2)) c += "else " + statement(depth + 1) + "; ";
        return c + "end";
      }
      case 10:
        // The except part runs to the end of the enclosing list: a block of its own.
        return "begin try " + statement(depth + 1) + " except " + statement(depth + 1) + " end";
      case 11: return block(depth);
      case 12:
        switch (in_.pick(4)) {
          case 0: return "raise(\"failed\", " + small() + ")";
          // Drawn without regard to place, so it can also appear outside a loop.
          case 1: return "break()";
          case 2: return "debugprint(" + text(depth) + ")";
          default: return "debugprint(" + real_expr(depth) + ")";
        }
      // The one statement that assigns y, which operands and the "y mod 8" loop ends read.
      default: return "begin y := " + expr(depth) + "; debugprint(y) end";
    }
  }

  ByteSource& in_;
};

}  // namespace

// The generator lives for this call only, but the draws advance the caller's source.
std::string generate_script(ByteSource& in) { return Generator(in).script(); }

}  // namespace enginepaths
