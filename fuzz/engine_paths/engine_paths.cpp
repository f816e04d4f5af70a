/*
 * Compiles a generated script once, runs it on the reference walk and then on the decoded form,
 * and compares the two transcripts as plain text. During a run the engine's callbacks append what
 * they are told to the Record that current points at. That pointer, the library's callback slots
 * and the host are shared by the whole process, so comparisons must not overlap. Empty input and
 * scripts that do not compile count as the same.
 */
#include "engine_paths.h"

#include <memory>
#include <string>
#include <vector>

#include "code/code.h"
#include "engine/engine_state.h"
#include "library.h"
#include "ref_host.h"
#include "script_gen.h"

namespace enginepaths {

namespace {

// Input must hold bare line feeds: "a\nb" becomes "a\r\nb", but an existing "\r\n" would get a
// second '\r'.
std::string crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// What one run showed, as one text.
struct Record {
  std::string text;
  // Bits from the input's first byte: 1 installs on_changed, 2 allows watch requests, 4 and 8
  // allow the answers at breaks 40 and 60.
  std::uint8_t setup = 0;
  std::vector<std::int32_t> watch_positions;
  int breaks = 0;
};

// Set only while run() is working. on_break, on_watch and on_changed use it unchecked, so it must
// be set before they are installed.
Record* current = nullptr;

void on_print(std::string_view line) {
  if (current) current->text += "print " + std::string(line) + "\n";
}

std::int32_t HOSTCALL on_break(std::int32_t movie, std::int32_t score, void* code, std::int32_t owner,
                               std::int32_t start, std::int32_t end, std::int32_t error,
                               std::int32_t kind, std::int32_t first, std::int32_t* position) {
  Record& r = *current;
  r.text += "break " + std::to_string(movie) + " " + std::to_string(score) + " " +
            std::to_string(code != nullptr) + " " + std::to_string(owner) + " " +
            std::to_string(start) + " " + std::to_string(end) + " " + std::to_string(error) + " " +
            std::to_string(kind) + " " + std::to_string(first) + "\n";
  if (kind != 0 || !code) return 0;
  // Answers depend on this count and not on the path, so both paths are steered alike. With five
  // positions, breaks 1, 4 and 7 pick entries 1, 4 and 2.
  int n = r.breaks++;
  // Every few calls a watch at a variable's position; once, stop stepping.
  if ((r.setup & 2) && first && !r.watch_positions.empty() && n % 3 == 1) {
    *position = r.watch_positions[static_cast<std::size_t>(n) % r.watch_positions.size()];
    return 3;
  }
  // 40 % 3 is 1, so a watch request at this break takes precedence over this answer; 60 % 3 is 0
  // and cannot clash.
  if ((r.setup & 4) && n == 40) return 1;
  if ((r.setup & 8) && n == 60) return 2;
  return 0;
}

void HOSTCALL on_watch(std::int32_t* position, VARIANT* value) {
  current->text += "watch " + std::to_string(*position) + " " + zenhost::variant_text(*value) + "\n";
}

void HOSTCALL on_changed(std::int32_t slot, VARIANT value, std::int32_t global) {
  current->text += "changed " + std::to_string(slot) + " " + std::to_string(global) + " " +
                   zenhost::variant_text(value) + "\n";
}

struct CodeDeleter {
  void operator()(zenprs::CodeObject* c) const { zenprs::destroy_code(c); }
};

std::string run(zenhost::RefHost& host, zenprs::CodeObject& code, bool walk, std::uint8_t setup,
                const std::vector<std::int32_t>& watch_positions) {
  zenprs::Library& lib = host.lib;
  Record r;
  r.setup = setup;
  r.watch_positions = watch_positions;
  current = &r;
  lib.engine.reference_walk = walk;
  lib.engine.break_callback = &on_break;
  lib.engine.watch_result = &on_watch;
  lib.engine.variable_changed = (setup & 1) ? &on_changed : nullptr;
  auto saved_debug = lib.builtins.debug;
  lib.builtins.debug = &on_print;
  // Twice: the second run goes through a decoded form made by the first.
  for (int pass = 0; pass < 2; ++pass) {
    // Restarting the count gives the second pass the same answers at the same breaks, while the
    // text goes on growing.
    r.breaks = 0;
    std::int32_t rc = -1;
    std::int32_t result = host.run(&code, 1, true, rc);
    r.text += "result " + std::to_string(result) + " " + std::to_string(rc) + " " +
              std::to_string(lib.engine.last_error_position) + " " +
              (lib.engine.has_error_message ? lib.engine.last_error_message : std::string("-")) + "\n";
  }
  lib.builtins.debug = saved_debug;
  lib.engine.break_callback = nullptr;
  lib.engine.watch_result = nullptr;
  lib.engine.variable_changed = nullptr;
  lib.engine.reference_walk = false;
  // r is a local, so the pointer must be cleared before it goes away.
  current = nullptr;
  return r.text;
}

zenhost::RefHost& host() {
  // Static and built ahead of the host, which is constructed from it and lives as long as the
  // process.
  static zenhost::MovieModel model = [] {
    zenhost::MovieModel m;
    m.movie = 1;
    m.add_score("Main", 1);
    return m;
  }();
  static zenhost::RefHost h(zenprs::library(), model);
  return h;
}

}  // namespace

Comparison compare_paths(const std::uint8_t* data, std::size_t size) {
  Comparison c;
  if (size == 0) return c;
  std::uint8_t setup = data[0];
  ByteSource in(data + 1, size - 1);
  c.script = crlf(generate_script(in));
  zenhost::RefHost& h = host();
  std::unique_ptr<zenprs::CodeObject, CodeDeleter> code(zenprs::create_code(0, c.script));
  if (!h.compile(*code, 1, true).ok) return c;
  c.compiled = true;
  // Watches at the variables' names.
  std::vector<std::int32_t> positions;
  // Positions are offsets into the CRLF text that was compiled. The search starts at "begin" to
  // skip the declarations; if it is missing, npos ends the loop at once. One letter after a space
  // is enough, so the a of " and " is taken too.
  for (std::size_t at = c.script.find("begin"); at < c.script.size(); ++at) {
    char ch = c.script[at];
    if ((ch == 'x' || ch == 'a' || ch == 'g' || ch == 'r') && at > 0 && c.script[at - 1] == ' ')
      positions.push_back(static_cast<std::int32_t>(at));
  }
  c.walk = run(h, *code, true, setup, positions);
  c.decoded = run(h, *code, false, setup, positions);
  c.same = c.walk == c.decoded;
  return c;
}

}  // namespace enginepaths
