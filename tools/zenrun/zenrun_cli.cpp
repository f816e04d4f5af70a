#include "zenrun_cli.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

#include "code/code.h"
#include "engine/engine_state.h"
#include "interp/host_values.h"
#include "library.h"
#include "movie_file.h"
#include "ref_host.h"
#include "script_text.h"

namespace zenrun {
namespace {

constexpr int kRunFailed = 1;
constexpr int kCompileFailed = 2;

const char* const kUsage =
    "usage: zenrun [--movie FILE] [--globals FILE] [--push VALUE]... SCRIPT\n";

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

// Where debugprint lines go during a run.
std::ostream* print_to = nullptr;

void print_line(std::string_view line) {
  if (print_to) *print_to << line << '\n';
}

struct CodeDeleter {
  void operator()(zenprs::CodeObject* c) const { zenprs::destroy_code(c); }
};
using CodePtr = std::unique_ptr<zenprs::CodeObject, CodeDeleter>;

// A --push value as the host would pass it.
void push_argument(zenprs::Library& lib, std::int32_t movie, const std::string& text) {
  platform::Variant v;
  errno = 0;
  char* end = nullptr;
  long long n = std::strtoll(text.c_str(), &end, 10);
  if (!text.empty() && !*end && !errno && n >= INT32_MIN && n <= INT32_MAX) {
    v.get().vt = VT_I4;
    v.get().lVal = static_cast<std::int32_t>(n);
  } else {
    double d = std::strtod(text.c_str(), &end);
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
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      bool has_value = i + 1 < args.size();
      if (a == "--movie" && has_value) {
        movie_path = args[++i];
      } else if (a == "--globals" && has_value) {
        globals_path = args[++i];
      } else if (a == "--push" && has_value) {
        pushes.push_back(args[++i]);
      } else if (a.size() > 1 && a[0] == '-' && a.rfind("--", 0) == 0) {
        err_ << kUsage;
        return kCompileFailed;
      } else if (script_path.empty()) {
        script_path = a;
      } else {
        err_ << kUsage;
        return kCompileFailed;
      }
    }
    if (script_path.empty()) {
      err_ << kUsage;
      return kCompileFailed;
    }

    MovieFile movie = default_movie();
    if (!movie_path.empty()) {
      std::string text, why;
      if (!read_file(movie_path, text)) return cannot_read(movie_path);
      if (!parse_movie(text, movie, why)) {
        err_ << movie_path << ": " << why << '\n';
        return kCompileFailed;
      }
    }
    std::string script, globals;
    if (!read_file(script_path, script)) return cannot_read(script_path);
    if (!globals_path.empty() && !read_file(globals_path, globals)) return cannot_read(globals_path);
    script = with_crlf(script);
    globals = with_crlf(globals);

    zenprs::Library& lib = zenprs::library();
    zenhost::RefHost host(lib, movie.model);
    set_locations(host, movie.locations, movie_path);
    for (const InitialValue& iv : movie.values) set_initial(host, iv);
    std::int32_t score = host.model().scores.front().handle;

    print_to = &out_;
    auto saved_debug = lib.builtins.debug;
    lib.builtins.debug = &print_line;
    int status = run_all(host, score, globals_path, globals, script_path, script, pushes);
    lib.builtins.debug = saved_debug;
    print_to = nullptr;
    out_.flush();
    return status;
  }

 private:
  int cannot_read(const std::string& path) {
    err_ << path << ": cannot read the file\n";
    return kCompileFailed;
  }

  // Relative names in the movie file are taken from its folder.
  static std::string beside(const std::string& movie_path, const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) return name;
    const std::size_t cut = movie_path.find_last_of("\\/");
    return cut == std::string::npos ? name : movie_path.substr(0, cut + 1) + name;
  }

  static void set_locations(zenhost::RefHost& host, const MovieLocations& l, const std::string& movie_path) {
    if (movie_path.empty()) return;
    auto& out = host.locations;
    out.base_file = beside(movie_path, l.base);
    out.program_file = beside(movie_path, l.program);
    out.movie_file = l.movie_file.empty() ? movie_path : beside(movie_path, l.movie_file);
    out.full_movie_name = l.full_name.empty() ? out.movie_file : l.full_name;
  }

  static void set_initial(zenhost::RefHost& host, const InitialValue& iv) {
    platform::Variant v;
    if (iv.vartype == 8) {
      v.get().vt = VT_BSTR;
      v.get().bstrVal = zenprs::interp::widen_to_bstr(iv.text);
    } else if (iv.vartype == 5) {
      v.get().vt = VT_R8;
      v.get().dblVal = std::strtod(iv.text.c_str(), nullptr);
    } else {
      v.get().vt = VT_I4;
      v.get().lVal = static_cast<std::int32_t>(std::strtol(iv.text.c_str(), nullptr, 10));
    }
    host.set_value(iv.member, iv.id, v.get());
  }

  bool compile(zenhost::RefHost& host, zenprs::CodeObject& code, std::int32_t score, bool globals,
               const std::string& path) {
    zenprs::CompileOutcome o;
    try {
      o = host.compile(code, score, globals);
    } catch (const std::exception& e) {
      err_ << path << ":0: " << e.what() << " [0]\n";
      return false;
    }
    if (o.ok) return true;
    err_ << path << ':' << o.position << ": " << o.message << " [" << o.number << "]\n";
    return false;
  }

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
    CodePtr globals_code;
    if (!globals_path.empty()) {
      globals_code.reset(zenprs::create_code(0, globals));
      if (!compile(host, *globals_code, score, true, globals_path)) return kCompileFailed;
    }
    CodePtr code(zenprs::create_code(0, script));
    if (!compile(host, *code, score, false, script_path)) return kCompileFailed;

    if (globals_code) {
      if (int status = run_one(host, globals_code.get(), score, true)) return status;
    }
    for (const std::string& p : pushes) push_argument(host.lib, host.movie(), p);
    return run_one(host, code.get(), score, !globals_code);
  }

  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace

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
