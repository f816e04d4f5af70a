/*
 * Compiles a script against a movie description and answers with an exit code. zenc_run reads the
 * options and the movie, then passes the globals script, if named, and after it the main script to
 * compile_file, which loads the text, compiles it and prints any error. Both compiles use the same
 * host and the same library, and the order matters because the script uses the globals declared by
 * the first. Dumping and saving happen only once the main script has compiled.
 */
#include "zenc_cli.h"

#include <cstdio>
#include <string>

#include "code/code.h"
#include "compiler_iface/compile_calls.h"
#include "compile_host.h"
#include "library.h"
#include "movie_file.h"
#include "script_file.h"
#include "tool_files.h"
#include "platform/file.h"
#include "savedcode/saved_code.h"

namespace {

const char kUsage[] =
    "usage: zenc [--globals FILE | --globals-script] [--movie FILE] [--strict] [--header-only]\n"
    "            [--dump] [--save OUT] SCRIPT\n"
    "  --globals FILE    compile FILE first, with the permission to declare globals;\n"
    "                    SCRIPT then uses them\n"
    "  --globals-script  SCRIPT itself is the movie's globals script: compile it\n"
    "                    with the permission to declare globals\n"
    "  --movie FILE      scores, cast members, properties, methods and markers to\n"
    "                    resolve names against (see tools/zenc/README.md)\n"
    "  --strict          read the scripts byte for byte, as a host would (otherwise\n"
    "                    a line feed without CR is read as CR LF, with a note)\n"
    "  --header-only     read only the procedure(...) header of SCRIPT\n"
    "  --dump            print the code list: INDEX KIND CODE VALUE TEXT JUMP\n"
    "  --save OUT        write the compiled code to OUT (saved code \"ZB 2.00\")\n"
    "exit: 0 compiled, 1 usage, 2 compile error, 3 unreadable input, 4 not saved\n";

// The numbers are part of the command's interface and are listed in the last line of kUsage;
// change both together.
enum Exit { kExitOk = 0, kExitUsage = 1, kExitCompile = 2, kExitInput = 3, kExitSave = 4 };

// The pointers refer to argv and are not owned; null means the option was not given. When an
// option is repeated, the last one counts.
struct Options {
  const char* globals = nullptr;
  const char* movie = nullptr;
  const char* save = nullptr;
  const char* script = nullptr;
  bool globals_script = false;
  bool strict = false;
  bool header_only = false;
  bool dump = false;
};

// The file is written under a temporary name and renamed over OUT only
// when complete.
bool write_file(const std::string& path, const std::string& bytes) {
  // The temporary file lies beside OUT, so the rename stays within one folder, and the process id
  // keeps parallel runs apart: process 42 writes "out.zb.zenc-42.tmp" for "out.zb".
  const std::string temp = path + ".zenc-" + std::to_string(platform::process_id()) + ".tmp";
  {
    // The surrounding block ends the life of f before the rename below.
    platform::File f = platform::File::create(temp.c_str());
    if (!f.is_open()) return false;
    if (!f.write_at(0, bytes.data(), bytes.size()) || !f.flush()) {
      // Closed before removal because Windows normally refuses to delete an open file.
      f.close();
      platform::remove_file(temp.c_str());
      return false;
    }
  }
  if (!platform::replace_file(temp.c_str(), path.c_str(), true)) {
    platform::remove_file(temp.c_str());
    return false;
  }
  return true;
}

// Keeps a node's text on one line of the dump: a quote or backslash gets a backslash before it,
// and a line feed becomes \x0A. The loop uses unsigned char so that bytes from 0x80 up do not
// count as negative and fall under the control character test; they pass unchanged.
std::string quoted(const std::string& text) {
  std::string q = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      q += '\\';
      q += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      q += hex;
    } else {
      q += static_cast<char>(c);
    }
  }
  return q + "\"";
}

void dump(const zenprs::CodeObject& code, std::ostream& out) {
  std::size_t index = 0;
  for (const zenprs::TokenTypeEdit* n = code.Head; n; n = n->Next, ++index) {
    char value[40];
    // Fifteen digits print 0.1 as 0.1, without the rounding tail that seventeen would show.
    std::snprintf(value, sizeof value, "%.15g", n->Value);
    std::string jump = "-";
    // A jump is a pointer, so its target is printed as a position found by counting from the head.
    // "-" means no jump, "?" a target that is not in this list.
    if (n->Jump) {
      std::size_t at = 0;
      const zenprs::TokenTypeEdit* t = code.Head;
      for (; t && t != n->Jump; t = t->Next) ++at;
      jump = t ? std::to_string(at) : "?";
    }
    out << index << ' ' << zenprs::node_kind_name(static_cast<int>(n->Kind)) << ' ' << n->Code << ' ' << value
        << ' ' << quoted(n->Text) << ' ' << jump << '\n';
  }
}

// Destroys the code on every way out, exceptions included. A copy would destroy it a second time,
// so it is passed by reference.
struct CodeHolder {
  zenprs::CodeObject* code = nullptr;
  ~CodeHolder() { zenprs::destroy_code(code); }
};

// Compiles one file; kExitOk, or the exit code after the message.
int compile_file(const char* path, bool globals, bool strict, bool header_only,
                 const zenhost::CompileHost& host, std::int32_t score, CodeHolder& holder, std::ostream& err) {
  zenhost::ScriptText text;
  std::string problem;
  if (!zenhost::load_script(path, strict, text, problem)) {
    err << "zenc: " << problem << '\n';
    return kExitInput;
  }
  if (text.converted) err << zenhost::conversion_note(path, text) << '\n';
  // The holder owns the code from here on, even if the compile fails. It must arrive empty, or the
  // code it held would be lost.
  holder.code = zenprs::create_code(0, std::string_view(text.bytes));
  zenprs::CompileCall call;
  call.movie = host.model.movie;
  call.score = score;
  call.host = &zenhost::CompileHost::compile_callback;
  call.globals_allowed = globals;
  zenprs::CompileOutcome outcome;
  const std::int32_t at =
      zenprs::make_tokens_to_code(zenprs::library(), holder.code, nullptr, call, header_only, &outcome);
  // -1 stands for success because 0 is a possible error position: the start of the script.
  if (at == -1) return kExitOk;
  err << zenhost::compile_error_line(path, at, outcome.message, outcome.number) << '\n';
  if (const std::string note = zenhost::stop_note(path, text.bytes, at); !note.empty()) err << note << '\n';
  // The hint depends on the first words of the compiler's message; if that wording changes, the
  // error is still printed but the hint disappears.
  if (!globals && outcome.message.rfind("Global variables not allowed", 0) == 0)
    err << path << ": note: only the movie's globals script may declare globals; check one with "
           "--globals-script, or name it with --globals FILE\n";
  return kExitCompile;
}

int usage(std::ostream& err) {
  err << kUsage;
  return kExitUsage;
}

}  // namespace

int zenc_run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  Options o;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument whatever it looks like, so "--save --dump" writes to a file named
    // --dump. Advancing i keeps the loop from reading the value as an option.
    auto value = [&](const char*& slot) {
      if (i + 1 >= argc) return false;
      slot = argv[++i];
      return true;
    };
    if (a == "--globals") {
      if (!value(o.globals)) return usage(err);
    } else if (a == "--movie") {
      if (!value(o.movie)) return usage(err);
    } else if (a == "--save") {
      if (!value(o.save)) return usage(err);
    } else if (a == "--globals-script") {
      o.globals_script = true;
    } else if (a == "--strict") {
      o.strict = true;
    } else if (a == "--header-only") {
      o.header_only = true;
    } else if (a == "--dump") {
      o.dump = true;
    } else if (a == "--help" || a == "-h") {
      // Help was asked for, so it goes to out with status 0, and later arguments are not looked
      // at.
      out << kUsage;
      return kExitOk;
    } else if (a.size() > 1 && a[0] == '-') {
      err << "zenc: unknown option " << a << '\n';
      return usage(err);
    } else if (!o.script) {
      o.script = argv[i];
    } else {
      err << "zenc: one script at a time\n";
      return usage(err);
    }
  }
  if (!o.script) return usage(err);
  if (o.globals && o.globals_script) {
    err << "zenc: --globals FILE gives SCRIPT the globals of FILE; --globals-script checks a globals script "
           "on its own: use one of them\n";
    return usage(err);
  }

  zenhost::MovieFile movie = zenhost::default_movie();
  if (o.movie) {
    std::string text, problem;
    if (!zenhost::read_input(o.movie, "movie file", text, problem)) {
      err << "zenc: " << problem << '\n';
      return kExitInput;
    }
    if (!zenhost::read_movie(text, movie, problem)) {
      err << o.movie << ':' << problem << '\n';
      return kExitInput;
    }
  }
  const zenhost::MovieModel& model = movie.model;
  // front() needs at least one score in the model.
  const std::int32_t score = model.scores.front().handle;

  try {
    zenprs::Library& lib = zenprs::library();
    zenhost::CompileHost host(lib.compiler, model);
    // Set before the first compile, so it is in place for both scripts.
    lib.interp.set_info_callback(&zenhost::CompileHost::info_callback);

    if (o.globals) {
      CodeHolder globals;
      // The globals script is always compiled in full; --header-only applies to SCRIPT alone. Its
      // code object is destroyed at the end of this block, before SCRIPT is compiled.
      const int status = compile_file(o.globals, true, o.strict, false, host, score, globals, err);
      if (status != kExitOk) return status;
    }
    CodeHolder script;
    // Only the movie's globals script may declare globals; the host
    // refuses them in any other script.
    const int status = compile_file(o.script, o.globals_script, o.strict, o.header_only, host, score, script, err);
    if (status != kExitOk) return status;

    if (o.dump) {
      // A header-only compile is shown by its parameter letters instead of a node list; a null
      // pointer prints as empty quotes.
      if (o.header_only)
        out << "params " << '"' << (script.code->ParamLetters ? script.code->ParamLetters : "") << "\"\n";
      else
        dump(*script.code, out);
    }
    if (o.save) {
      std::string bytes;
      // The whole image is built in memory first, so a script that cannot be saved leaves OUT
      // untouched. A dump asked for as well has already been printed by then.
      const std::int32_t r = zenprs::savedcode::save_code_image(script.code, bytes);
      if (r != zenprs::savedcode::kOk) {
        err << "zenc: not saved: " << zenprs::savedcode::result_text(r) << " [" << r << "]\n";
        return kExitSave;
      }
      if (!write_file(o.save, bytes)) {
        err << "zenc: " << o.save << ": cannot write the saved code; check that the folder exists and that "
               "you may write there\n";
        return kExitSave;
      }
    }
    return kExitOk;
  } catch (const std::exception& e) {
    // An exception from setting up the library, compiling or saving ends here and shares exit code
    // 2 with compile errors.
    err << "zenc: " << o.script << ": " << e.what() << '\n';
    return kExitCompile;
  }
}
