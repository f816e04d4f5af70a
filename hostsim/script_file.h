// The script loader of every tool. The language's line break is CR LF (a
// line feed alone stops a compile); scripts written on other systems often
// have bare LF breaks, or a mix. By default each LF that does not follow a
// CR is read as CR LF, so positions count the CR LF breaks, as they would
// in the file a host keeps; a CR without LF stays (the compiler reports
// it). Strict loading takes the bytes exactly as a host would.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zenhost {

struct ScriptText {
  std::string bytes;       // the source as the compiler gets it
  std::size_t converted = 0;  // bare LF breaks read as CR LF
};

// The text with every bare LF made CR LF; `converted` counts them.
std::string with_crlf(std::string_view text, std::size_t& converted);

// Reads the script at `path`; false with a message naming the file and
// saying what to do.
bool load_script(const std::string& path, bool strict, ScriptText& out, std::string& error);

// The one line a tool prints on standard error for a converted file.
std::string conversion_note(const std::string& path, const ScriptText& script);

// A compile stops without a message on a byte the language does not take
// as white space; the line that says which and what to do when `position`
// of `text` is one (a line feed without CR, a tab), else "".
std::string stop_note(const std::string& path, std::string_view text, std::int32_t position);

}  // namespace zenhost
