/*
 * Turns source text into a linked list of token nodes, one token per next_token call. That method
 * reads a token's first character and picks a branch; numbers, words and strings go to their own
 * scan functions, which fill cur_, and append_node copies cur_ into a new node at the tail.
 * Numbers and words are read one character too far and stepped back, so position_ sits just past
 * the token when its node is made. A new text needs reset first, and the nodes are freed by the
 * next reset or the destructor unless take_list has handed them over.
 */
#include "compiler/scanner.h"

#include <cstring>
#include <limits>

namespace zenprs {

// Text past 255 characters is cut. The serial moves even when the same message is set again, and
// clear leaves it alone, so a repeated error still counts as fresh.
void CompileError::set(std::string_view text, std::int32_t num) {
  message.assign(text.substr(0, kMaxMessage));
  number = num;
  ++serial;
}

// Code 0 must stay unused here, because scan_word takes a 0 from Find as an ordinary identifier. A
// code outside the kKey group is cast straight to NodeKind, so it has to equal the wanted
// enumerator, while a new kKey code needs its own case in scan_word. Words may share a code:
// integer, byte and bool all give 6, and only Text still tells them apart.
void build_keyword_table(TAVL& t) {
  struct Row {
    const char* word;
    int code;
  };
  static const Row rows[] = {
      {"var", 3},        {"integer", 6},  {"byte", 6},          {"long", 6},        {"word", 6},
      {"longint", 6},    {"bool", 6},     {"real", 7},          {"double", 7},      {"char", 8},
      {"string", 9},     {"object", 10},  {"oleobject", 11},    {"widestring", 12}, {"begin", 14},
      {"end", 15},       {"if", 18},      {"then", 19},         {"else", 20},       {"while", 21},
      {"do", 22},        {"or", 24},      {"not", 29},          {"global", 34},     {"cast", 41},
      {"for", 43},       {"to", 44},      {"downto", 45},       {"procedure", 50},  {"callingcast", 51},
      {"case", 53},      {"of", 54},      {"type", 55},         {"try", 62},        {"except", 63},
      {"div", kKeyDiv},  {"mod", kKeyMod}, {"and", kKeyAnd},    {"true", kKeyTrue}, {"false", kKeyFalse},
  };
  for (const Row& r : rows) t.insert(r.word, r.code);
}

// Leaves error_ as it was, so an earlier message stays until it is cleared or replaced. The text
// is not copied and has to outlive the scan.
void Scanner::reset(const char* source, ColourCallback colour) {
  free_list(head_);
  head_ = tail_ = nullptr;
  colour_ = colour;
  source_ = source ? source : "";
  std::size_t n = std::strlen(source_);
  // Positions are 32-bit: a text beyond that range is scanned up to where
  // positions still reach (it ends there as at its terminating zero).
  length_ = n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 2)
                ? std::numeric_limits<std::int32_t>::max() - 2
                : static_cast<std::int32_t>(n);
  position_ = 0;
  current_char_ = 0;
  token_start_ = 0;
  cur_ = CurrentToken{};
}

TokenTypeEdit* Scanner::take_list() {
  TokenTypeEdit* h = head_;
  head_ = tail_ = nullptr;
  return h;
}

// Both pointers must be non-null, and node is a single node, since its old Next is overwritten.
// Moving tail_ along matters when prev was last: append_node would otherwise link the next token
// over node and lose it.
void Scanner::insert_after(TokenTypeEdit* prev, TokenTypeEdit* node) {
  node->Next = prev->Next;
  prev->Next = node;
  if (tail_ == prev) tail_ = node;
}

// The terminating zero at index length is read once like any character.
bool Scanner::read(char& c) {
  // position_ may reach length_ + 1, one past the terminating zero. The margin of 2 in reset keeps
  // that step within 32 bits.
  if (position_ > length_) return false;
  c = source_[position_++];
  current_char_ = c;
  return true;
}

// Moves token_start_ to the error position, where callers can read it, and returns false so that a
// scan function can pass the result straight on.
bool Scanner::fail(std::string_view msg, std::int32_t num, std::int32_t at) {
  error_.set(msg, num);
  token_start_ = at;
  return false;
}

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// For 2.25 the integer part gives 2, then 2/10 and 5/100 are added. A sign is not part of the
// number; '-' is a token of its own.
bool Scanner::scan_number(char first) {
  // Integer part in wrapping 32-bit arithmetic.
  std::uint32_t acc = static_cast<std::uint32_t>(first - '0');
  char c;
  bool have = false;
  while ((have = read(c)) && is_digit(c)) acc = acc * 10u + static_cast<std::uint32_t>(c - '0');
  // Going through a signed 32-bit value makes large literals wrap: 3000000000 becomes -1294967296.
  double value = static_cast<double>(static_cast<std::int32_t>(acc));
  if (have && c == '.') {
    char d = 0;
    bool got = read(d);
    if (got && d == '.') {
      position_ -= 2;  // 1..5 is Number, DotDot, Number
    } else {
      if (got) step_back();
      // Fraction digits; the power of ten is kept in wrapping 32-bit
      // arithmetic. Once it wraps to 0 (from the 32nd digit on) a digit
      // adds nothing instead of dividing by zero.
      std::uint32_t power = 1;
      char f;
      bool more = false;
      while ((more = read(f)) && is_digit(f)) {
        power *= 10u;
        std::int32_t p = static_cast<std::int32_t>(power);
        if (p != 0) value += static_cast<double>(f - '0') / static_cast<double>(p);
      }
      if (more) step_back();
    }
  } else if (have) {
    step_back();
  }
  cur_.Kind = NodeKind::Number;
  cur_.Value = value;
  return true;
}

bool Scanner::scan_word(char first) {
  std::string word(1, first);
  char c;
  bool have = false;
  while ((have = read(c)) && (is_letter(c) || is_digit(c) || c == '_')) word.push_back(c);
  if (have) step_back();
  std::int32_t code = static_cast<std::int32_t>(keywords_.Find(word));  // lower-cases word
  cur_.Text = std::move(word);
  switch (code) {
    case 0:
      cur_.Kind = NodeKind::Ident;
      break;
    case kKeyDiv:
      cur_.Kind = NodeKind::MulOp;
      cur_.Code = kMulDiv;
      break;
    case kKeyMod:
      cur_.Kind = NodeKind::MulOp;
      cur_.Code = kMulMod;
      break;
    case kKeyAnd:
      cur_.Kind = NodeKind::MulOp;
      cur_.Code = kMulAnd;
      break;
    case kKeyTrue:
      cur_.Kind = NodeKind::Number;
      cur_.Value = -1.0;
      break;
    case kKeyFalse:
      cur_.Kind = NodeKind::Number;
      cur_.Value = 0.0;
      break;
    default:
      cur_.Kind = static_cast<NodeKind>(code);
      break;
  }
  return true;
}

// There is no escape character, and line breaks are kept as part of the text. On failure no node
// is made, and the error points at the opening quote.
bool Scanner::scan_string() {
  std::string text;
  char c;
  for (;;) {
    // The terminating zero ends the text: an open string is an error there.
    if (position_ >= length_) return fail("\" expected", kErrString, token_start_);
    read(c);
    if (c == '"') break;
    text.push_back(c);
  }
  cur_.Kind = NodeKind::StringLit;
  cur_.Text = std::move(text);
  return true;
}

// EndPos is exclusive: the word ab at offset 4 gets StartPos 4 and EndPos 6.
bool Scanner::append_node() {
  auto* n = new TokenTypeEdit;
  n->Kind = cur_.Kind;
  n->Value = cur_.Value;
  n->Text = cur_.Text;
  n->Code = cur_.Code;
  n->StartPos = token_start_;
  n->EndPos = position_;
  if (tail_)
    tail_->Next = n;
  else
    head_ = n;
  tail_ = n;
  return true;
}

bool Scanner::next_token() {
  // White space and comments loop back here instead of recursing, so long
  // runs of line breaks or comments cost no stack.
  for (;;) {
    token_start_ = position_;
    // The terminating zero has already been consumed here. The call that first meets it as a token
    // start ends in the default case instead, and leaves Kind at the previous token's value.
    if (position_ > length_) {
      cur_.Kind = NodeKind::Ident;
      return false;
    }
    char c;
    read(c);
    // Kinds that set no code would otherwise pass the previous token's code on to their node.
    cur_.Code = 0;
    if (is_digit(c)) {
      scan_number(c);
      return append_node();
    }
    // The cast is needed because char may be signed, and byte 157 would then compare as negative.
    // That byte can start a word but not continue one.
    if (is_letter(c) || c == '_' || static_cast<unsigned char>(c) == 157) {
      scan_word(c);
      return append_node();
    }
    switch (c) {
      case ' ': {
        char s;
        bool have = false;
        while ((have = read(s)) && s == ' ') {
        }
        if (!have) return false;
        step_back();
        continue;
      }
      case '\'': {
        char s;
        // Takes the line feed as well. Left behind, it would end the scan, since a line feed is
        // accepted only straight after a carriage return.
        while (position_ < length_) {
          read(s);
          if (s == '\n') break;
        }
        continue;
      }
      case '{': {
        char s;
        if (!read(s)) return fail("- expected", kErrComment, position_);
        if (s != '-') return fail("- expected", kErrComment, position_ - 1);
        std::int32_t start = position_;
        // Starts at 0 rather than at the opening '-', so {-} does not close itself and {--} is the
        // shortest complete comment.
        char prev = 0;
        for (;;) {
          if (position_ >= length_) return fail("-} expected", kErrComment, position_);
          read(s);
          if (prev == '-' && s == '}') break;
          prev = s;
        }
        if (colour_) {
          // The callback gets pointers to copies, so writing through them cannot move the scanner.
          // The range runs from just after the opening {- to just past the closing brace.
          std::int32_t a = start, b = position_;
          colour_(&a, &b, kColourComment);
        }
        continue;
      }
      case '\r': {
        char s;
        if (!read(s) || s != '\n') return fail("linefeed expected", kErrLinefeed, token_start_);
        continue;
      }
      case '"':
        if (!scan_string()) return false;
        return append_node();
      case ':': {
        char s = 0;
        if (read(s) && s == '=') {
          cur_.Kind = NodeKind::Assign;
        } else {
          // The character after ':' is at worst the terminating zero, so the read has succeeded
          // and there is one to give back.
          step_back();
          cur_.Kind = NodeKind::Colon;
        }
        return append_node();
      }
      case '<': {
        char s = 0;
        cur_.Kind = NodeKind::RelOp;
        if (read(s) && s == '=') {
          cur_.Code = kRelLessEq;
        } else if (s == '>') {
          cur_.Code = kRelNotEqual;
        } else {
          step_back();
          cur_.Code = kRelLess;
        }
        return append_node();
      }
      case '>': {
        char s = 0;
        cur_.Kind = NodeKind::RelOp;
        if (read(s) && s == '=') {
          cur_.Code = kRelGreaterEq;
        } else {
          step_back();
          cur_.Code = kRelGreater;
        }
        return append_node();
      }
      case '.': {
        char s = 0;
        if (read(s)) {
          if (s == '.') {
            cur_.Kind = NodeKind::DotDot;
            return append_node();
          }
          step_back();
        }
        cur_.Kind = NodeKind::Dot;
        return append_node();
      }
      case ',': cur_.Kind = NodeKind::Comma; return append_node();
      case ';': cur_.Kind = NodeKind::Semicolon; return append_node();
      case '(': cur_.Kind = NodeKind::LParen; return append_node();
      case ')': cur_.Kind = NodeKind::RParen; return append_node();
      case '[': cur_.Kind = NodeKind::LBracket; return append_node();
      case ']': cur_.Kind = NodeKind::RBracket; return append_node();
      case '+': cur_.Kind = NodeKind::Plus; return append_node();
      case '-': cur_.Kind = NodeKind::Minus; return append_node();
      case '*': cur_.Kind = NodeKind::MulOp; cur_.Code = kMulTimes; return append_node();
      case '/': cur_.Kind = NodeKind::MulOp; cur_.Code = kMulDivide; return append_node();
      case '=': cur_.Kind = NodeKind::RelOp; cur_.Code = kRelEqual; return append_node();
      case '!': cur_.Kind = NodeKind::Bang; return append_node();
      default:
        // Tab, a lone line feed, the terminating zero and every other byte
        // end the scan without a message.
        return false;
    }
  }
}

}  // namespace zenprs
