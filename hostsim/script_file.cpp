/*
 * Loads a script into a ScriptText and words the notes about its line breaks. load_script gets the
 * bytes from read_input and, unless strict, passes them through with_crlf, whose count
 * conversion_note prints. stop_note takes a position in the text that was compiled, so it needs
 * the converted bytes, not those on disk.
 */
#include "script_file.h"

#include "tool_files.h"

namespace zenhost {

std::string with_crlf(std::string_view text, std::size_t& converted) {
  converted = 0;
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The look back goes to the input, not to out, so a CR LF pair passes unchanged: "a\nb\r\n"
    // becomes "a\r\nb\r\n" with converted at 1.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      out += '\r';
      ++converted;
    }
    out += text[i];
  }
  return out;
}

bool load_script(const std::string& path, bool strict, ScriptText& out, std::string& error) {
  // Reset before reading, so a failed load leaves empty bytes and a zero count.
  out = ScriptText{};
  std::string bytes;
  if (!read_input(path, "script", bytes, error)) return false;
  if (strict)
    out.bytes = std::move(bytes);
  else
    out.bytes = with_crlf(bytes, out.converted);
  return true;
}

std::string conversion_note(const std::string& path, const ScriptText& script) {
  return path + ": note: " + std::to_string(script.converted) + " line break" +
         (script.converted == 1 ? "" : "s") +
         " without CR read as CR LF; positions count CR LF (--strict reads the file as a host would)";
}

std::string stop_note(const std::string& path, std::string_view text, std::int32_t position) {
  // The sign is tested before the cast to size_t; a position at the very end of the text gives no
  // note.
  if (position < 0 || static_cast<std::size_t>(position) >= text.size()) return "";
  const std::string at = path + ":" + std::to_string(position) + ": note: ";
  if (text[position] == '\n')
    return at + "a line feed without CR; the language's line break is CR LF (without --strict such a file is "
                "read as CR LF)";
  if (text[position] == '\t') return at + "a tab, which the language does not take as a blank; use spaces";
  return "";
}

}  // namespace zenhost
