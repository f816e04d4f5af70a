// The source scanner: one token per call, each appended as a node to the
// code list under construction.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "avl/avl.h"
#include "code/code.h"
#include "compiler/host_requests.h"

namespace zenprs {

// The compile error state shared by scanner and parser.
struct CompileError {
  static constexpr std::size_t kMaxMessage = 255;
  std::string message;  // empty when none was set
  std::int32_t number = 0;
  std::uint32_t serial = 0;  // counts set() calls, so a caller can tell a fresh message

  void set(std::string_view text, std::int32_t num);
  void clear() {
    message.clear();
    number = 0;
  }
};

// Scan error numbers.
enum : std::int32_t {
  kErrComment = 1008,
  kErrLinefeed = 1028,
  kErrString = 1040,
};

// Keyword table codes that are not node kinds.
enum : std::int32_t { kKeyDiv = 56, kKeyMod = 57, kKeyAnd = 58, kKeyTrue = 59, kKeyFalse = 60 };

// Fills t with the 40 keywords of the language.
void build_keyword_table(TAVL& t);

// The token just read. Text and Value are only replaced by tokens that
// carry them; every other token leaves them (and its node copies them).
struct CurrentToken {
  NodeKind Kind = NodeKind::Ident;
  double Value = 0.0;
  std::string Text;
  std::int32_t Code = 0;
};

class Scanner {
 public:
  Scanner(const TAVL& keywords, CompileError& error) : keywords_(keywords), error_(error) {}
  ~Scanner() { free_list(head_); }
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Starts over on a zero-terminated text (null: an empty text); frees any
  // list still held.
  void reset(const char* source, ColourCallback colour);

  // Reads the next token; false at the end of the text, on a character that
  // cannot start a token, or on a scan error (which sets the message).
  bool next_token();

  const CurrentToken& current() const { return cur_; }
  NodeKind kind() const { return cur_.Kind; }
  std::int32_t token_start() const { return token_start_; }
  std::int32_t position() const { return position_; }
  std::int32_t length() const { return length_; }

  TokenTypeEdit* head() const { return head_; }
  TokenTypeEdit* tail() const { return tail_; }
  // Hands the list over to the caller.
  TokenTypeEdit* take_list();
  // Inserts node after prev (for the parser's synthetic nodes).
  void insert_after(TokenTypeEdit* prev, TokenTypeEdit* node);

 private:
  bool read(char& c);
  void step_back() { --position_; }
  bool scan_number(char first);
  bool scan_word(char first);
  bool scan_string();
  bool fail(std::string_view msg, std::int32_t num, std::int32_t at);
  bool append_node();

  const TAVL& keywords_;
  CompileError& error_;
  ColourCallback colour_ = nullptr;

  const char* source_ = "";
  std::int32_t length_ = 0;
  std::int32_t position_ = 0;
  char current_char_ = 0;
  std::int32_t token_start_ = 0;
  CurrentToken cur_;
  TokenTypeEdit* head_ = nullptr;
  TokenTypeEdit* tail_ = nullptr;
};

}  // namespace zenprs
