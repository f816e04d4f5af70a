/*
 * Runs a script from the command line in a simulated host and turns the outcome into an exit
 * status. Session::main reads the options and loads the movie and script files before it sets up
 * the host, then run_all compiles and runs the code. Debug output passes through a hook in the
 * shared library object to print_line, which finds its stream in a global set for the length of
 * the run. Problems are written to the error stream where they are found, and the status is passed
 * back up.
 */
#include "zenrun_cli.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "code/code.h"
#include "engine/engine_state.h"
#include "interp/host_values.h"
#include "library.h"
#include "movie_file.h"
#include "movie_setup.h"
#include "ref_host.h"
#include "script_file.h"
#include "tool_files.h"

namespace zenrun {
namespace {

constexpr int kRunFailed = 1;
// Also the status for usage errors, unreadable files and exceptions that reach run().
constexpr int kCompileFailed = 2;

const char* const kUsage =
    "usage: zenrun [--movie FILE] [--globals FILE] [--strict] [--push VALUE]... SCRIPT\n"
    "  --movie FILE    the book the script runs in (see tools/zenc/README.md)\n"
    "  --globals FILE  run FILE first, with the permission to declare globals\n"
    "  --strict        read the scripts byte for byte, as a host would (otherwise\n"
    "                  a line feed without CR is read as CR LF, with a note)\n"
    "  --push VALUE    a parameter of SCRIPT: an integer, a real with a ., or text\n"
    "exit: 0 ran, 1 run error, 2 compile, usage or file error\n";

// Where debugprint lines go during a run.
std::ostream* print_to = nullptr;

// The hook receives just the line, so the stream has to come from print_to; with none set the line
// is dropped.
void print_line(std::string_view line) {
  if (print_to) *print_to << line << '\n';
}

// Lets CodePtr hand the object back through destroy_code on each way out of run_all.
struct CodeDeleter {
  void operator()(zenprs::CodeObject* c) const { zenprs::destroy_code(c); }
};
using CodePtr = std::unique_ptr<zenprs::CodeObject, CodeDeleter>;

// A --push value as the host would pass it.
void push_argument(zenprs::Library& lib, std::int32_t movie, const std::string& text) {
  platform::Variant v;
  // strtoll sets errno on overflow but does not clear it, so an old error would make a good number
  // look bad.
  errno = 0;
  char* end = nullptr;
  long long n = std::strtoll(text.c_str(), &end, 10);
  // "12" becomes a 32-bit integer. "3000000000" is out of range and has no point, so it ends up as
  // text, as does an empty value.
  if (!text.empty() && !*end && !errno && n >= INT32_MIN && n <= INT32_MAX) {
    v.get().vt = VT_I4;
    v.get().lVal = static_cast<std::int32_t>(n);
  } else {
    double d = std::strtod(text.c_str(), &end);
    // The point is required: "2.5" is a real, but "1e5" is passed as text although strtod reads
    // it.
    if (text.find('.') != std::string::npos && !text.empty() && !*end) {
      v.get().vt = VT_R8;
      v.get().dblVal = d;
    } else {
      v.get().vt = VT_BSTR;
      v.get().bstrVal = zenprs::interp::widen_to_bstr(text);
    }
  }
  zenprs::interp::push_host_value(lib.interp, movie, v.get(), nullptr);
}

class Session {
 public:
  Session(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  int main(const std::vector<std::string>& args) {
    std::string movie_path, globals_path, script_path;
    std::vector<std::string> pushes;
    bool strict = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      // An option takes the next argument as its value whatever it looks like: "--push --strict"
      // pushes the text "--strict". As the last argument, "--push" falls through to the missing
      // value message.
      bool has_value = i + 1 < args.size();
      if (a == "--movie" && has_value) {
        movie_path = args[++i];
      } else if (a == "--globals" && has_value) {
        globals_path = args[++i];
      } else if (a == "--push" && has_value) {
        pushes.push_back(args[++i]);
      } else if (a == "--strict") {
        strict = true;
      } else if (a.rfind("--", 0) == 0) {
        const bool takes_value = a == "--movie" || a == "--globals" || a == "--push";
        return usage(takes_value ? "missing value after " + a : "unknown option " + a);
      } else if (script_path.empty()) {
        script_path = a;
      } else {
        return usage("one script at a time");
      }
    }
    if (script_path.empty()) return usage("");

    zenhost::MovieFile movie = zenhost::default_movie();
    if (!movie_path.empty()) {
      std::string text, why;
      if (!zenhost::read_input(movie_path, "movie file", text, why)) return failed(why);
      if (!zenhost::read_movie(text, movie, why)) {
        err_ << movie_path << ':' << why << '\n';
        return kCompileFailed;
      }
    }
    zenhost::ScriptText script, globals;
    if (!globals_path.empty() && !load(globals_path, strict, globals)) return kCompileFailed;
    if (!load(script_path, strict, script)) return kCompileFailed;

    zenprs::Library& lib = zenprs::library();
    zenhost::RefHost host(lib, movie.model);
    zenhost::set_up_movie(host, movie, movie_path);
    // Both scripts are compiled for and run in the movie's first score.
    std::int32_t score = host.model().scores.front().handle;

    print_to = &out_;
    // The library object outlives this session, so the previous hook is kept and put back after
    // the run for callers in the same process.
    auto saved_debug = lib.builtins.debug;
    lib.builtins.debug = &print_line;
    int status = run_all(host, score, globals_path, globals.bytes, script_path, script.bytes, pushes);
    lib.builtins.debug = saved_debug;
    print_to = nullptr;
    out_.flush();
    return status;
  }

 private:
  // An empty reason, as when no script is named, prints the usage text alone.
  int usage(const std::string& why) {
    if (!why.empty()) err_ << "zenrun: " << why << '\n';
    err_ << kUsage;
    return kCompileFailed;
  }

  int failed(const std::string& why) {
    err_ << "zenrun: " << why << '\n';
    return kCompileFailed;
  }

  bool load(const std::string& path, bool strict, zenhost::ScriptText& script) {
    std::string why;
    if (!zenhost::load_script(path, strict, script, why)) {
      failed(why);
      return false;
    }
    if (script.converted) err_ << zenhost::conversion_note(path, script) << '\n';
    return true;
  }

  // A thrown exception and a failed outcome are reported in the same line format; an exception
  // carries no position or number, so both are 0. The text parameter serves just the extra note,
  // since the code object was created from the source already.
  bool compile(zenhost::RefHost& host, zenprs::CodeObject& code, std::int32_t score, bool globals,
               const std::string& path, std::string_view text) {
    zenprs::CompileOutcome o;
    try {
      o = host.compile(code, score, globals);
    } catch (const std::exception& e) {
      err_ << zenhost::compile_error_line(path, 0, e.what(), 0) << '\n';
      return false;
    }
    if (o.ok) return true;
    err_ << zenhost::compile_error_line(path, o.position, o.message, o.number) << '\n';
    if (const std::string note = zenhost::stop_note(path, text, o.position); !note.empty()) err_ << note << '\n';
    return false;
  }

  // host.run gives 1 for success. On anything else the code comes from the run itself, while
  // position and message are read from the library's engine state.
  int run_one(zenhost::RefHost& host, zenprs::CodeObject* code, std::int32_t score, bool reset) {
    std::int32_t result_code = 0;
    if (host.run(code, score, reset, result_code) == 1) return 0;
    zenprs::Library& lib = host.lib;
    err_ << "run error " << result_code << " at " << lib.engine.last_error_position << ": "
         << lib.engine.last_error_message << '\n';
    return kRunFailed;
  }

  int run_all(zenhost::RefHost& host, std::int32_t score, const std::string& globals_path,
              const std::string& globals, const std::string& script_path,
              const std::string& script, const std::vector<std::string>& pushes) {
    // Both scripts are compiled before either runs, so a compile error in SCRIPT gives status 2
    // before the globals script has printed or changed anything by running.
    CodePtr globals_code;
    if (!globals_path.empty()) {
      globals_code.reset(zenprs::create_code(0, globals));
      if (!compile(host, *globals_code, score, true, globals_path, globals)) return kCompileFailed;
    }
    CodePtr code(zenprs::create_code(0, script));
    if (!compile(host, *code, score, false, script_path, script)) return kCompileFailed;

    if (globals_code) {
      // A failed globals run ends here, and SCRIPT does not run.
      if (int status = run_one(host, globals_code.get(), score, true)) return status;
    }
    // Pushed after the globals run and right before SCRIPT, whose parameters they are.
    for (const std::string& p : pushes) push_argument(host.lib, host.movie(), p);
    // The reset flag goes with the first run alone; with a globals script, that was the run above.
    return run_one(host, code.get(), score, !globals_code);
  }

  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace

// Turns an exception into a message and status 2, even one thrown while a script was running.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    Session s(out, err);
    return s.main(args);
  } catch (const std::exception& e) {
    err << "zenrun: " << e.what() << '\n';
    return kCompileFailed;
  }
}

}  // namespace zenrun
