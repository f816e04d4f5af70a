// The property text casts save into the host's movie files: indented lines
// of sections, braces, "Name : value" entries and code blocks, CR LF after
// each line. Writers and readers shared by every cast class.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/variant.h"
#include "proptext/host_stream.h"

struct TCodeObject;

namespace lxclient::proptext {

// The indentation level (one space per level), shared by every cast of the
// library: a cast raises it around nested content and lowers it after.
struct TextState {
  int level = 0;
};

// Raises the level for the life of the object.
class Nested {
 public:
  explicit Nested(TextState& state) : state_(state) { ++state_.level; }
  ~Nested() { --state_.level; }
  Nested(const Nested&) = delete;
  Nested& operator=(const Nested&) = delete;

 private:
  TextState& state_;
};

// FindEntry's answers.
enum FindAnswer : int { kNotFound = 0, kFound = 1, kOnlyBlank = 3 };

// The error texts of the readers.
inline constexpr char kOpenBraceExpected[] = "\"{\" expected!";
inline constexpr char kCloseBraceExpected[] = "\"}\" expected!";
inline constexpr char kErrorReadingCode[] = "Error reading code!";
// `"Name" expected!`
std::string expected(std::string_view name);

// Indentation, text, CR LF.
bool WriteLine(HostStream& stream, const TextState& state, std::string_view text);
// One entry line "name : value"; 1, or 0 when the value's type is not
// written (or the stream failed).
int WriteProp(HostStream& stream, const TextState& state, const char* name, const VARIANT& value);
// A code block in the length form; 0 and nothing written when the code has
// no source.
int WriteCode(HostStream& stream, TextState& state, const char* name, TCodeObject* code);

// The next line (without its CR) and 1; 0 at the end of the stream. The
// position moves two bytes past the CR. A line has no length limit; a last
// line without CR is the rest of the stream.
int ReadLine(HostStream& stream, std::string& line);
// kFound with the line when the next non-blank line is the entry `name`
// (the text before the first colon, trimmed; or the whole trimmed line);
// kNotFound with the position back where it was; kOnlyBlank when only
// blank lines are left.
int FindEntry(HostStream& stream, std::string& line, std::string_view name);
// The text from the second character after the first colon to the end.
std::string LineValue(std::string_view line);
// Spaces and control characters off both ends.
std::string_view Trim(std::string_view text);

// An entry value as a boolean: true exactly for "TRUE" after upper-casing
// and trimming.
bool ValueIsTrue(std::string_view value);
// An entry value as a decimal 32-bit integer; false with the conversion
// error's text in *error when it is not one.
bool ValueToInt(std::string_view value, std::int32_t& out, std::string* error);

// Reads the code block `name` (length form or the older brace form) and
// makes a code object of it in *code with CreateParseModule. 1 also when
// there is no such section (text empty, *code untouched); 0 with the error
// text otherwise.
int ReadCode(HostStream& stream, std::int32_t owner, const char* name, std::string& error,
             std::int32_t movie, std::int32_t score, TCodeObject** code, std::string& text);

// Case-insensitive equality of two zero-terminated texts; a null text
// counts as empty.
bool SameText(const char* a, const char* b);

}  // namespace lxclient::proptext
