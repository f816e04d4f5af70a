// A reference host player for running scripts outside a real player: it
// answers the interpreter's info callback and implements the host
// functions on an in-memory movie model, so scripts can read and set
// cast-member properties, call methods, go to frames and switch scores.
//
//   info 10095  -> the movie's interpret object (one per movie, made here)
//   info 10100  -> the global-variable table of (movie, score)
//   info 10045, 10085, 10086, 10139 -> the movie's locations (below)
//   info 10020, 10059, 10060, 10082, 10092, 10118, 10128 -> the stage (below)
//   info 10046, 10047, 10048, 10050, 10051, 10081, 10088, 10089, 10109,
//        10110, 10113, 10111, 10119, 10131, 10133, 10134, 10138 answered
//        from the model; every other code is logged.
//   host functions goto, setprop, getprop, callmethod, refresh, thisframe,
//        loadscore, loadmovie, sendmessage, getscorehandle, msggetinfo,
//        command: act on the model and log what they did.
//
// Like zenprs.dll, the host's library reaches zenkrn's archive bases and
// configuration (installed for the host's lifetime).
//
// One RefHost is active at a time (the callbacks find it through a static
// pointer). It works on the library's internal interface (compile and run
// in-process); tests that drive the exported functions use its callbacks
// all the same.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "code/code.h"
#include "compiler/compiler.h"
#include "compile_host.h"
#include "interp/interpret_object.h"
#include "library.h"
#include "movie_model.h"
#include "platform/variant.h"

namespace zenhost {

struct MethodCall {
  std::int32_t movie = 0;
  std::int32_t score = 0;
  std::int32_t frame = 0;
  std::int32_t channel = 0;
  std::int32_t id = 0;
  std::string name;                  // the method's name in the model, if known
  std::vector<std::string> args;     // popped arguments as text, first argument first
};

class RefHost {
 public:
  // Installs the callbacks into the library (info callback and host
  // function table) and becomes the active host.
  RefHost(zenprs::Library& lib, MovieModel model);
  ~RefHost();
  RefHost(const RefHost&) = delete;
  RefHost& operator=(const RefHost&) = delete;

  zenprs::Library& lib;
  CompileHost compile_host;  // the compile-time side (global tables, name requests)
  MovieModel& model() { return compile_host.model; }
  std::int32_t movie() const { return compile_host.model.movie; }

  // --- the model's run-time state ---
  // Property values by (member handle, property id); a property never set
  // reads as its type's zero.
  std::map<std::pair<std::int32_t, std::int32_t>, platform::Variant> values;
  std::int32_t frame = 1;
  std::vector<std::string> log;        // host functions and info requests, in order
  std::vector<MethodCall> calls;
  int refreshes = 0;
  int outermost_ended = 0;             // info 10120
  std::string command_text;
  std::int32_t msg_info[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const VARIANT* communication_object = nullptr;  // info 10111; null: none
  std::int32_t fail_code = 0;          // non-zero: every host function fails with it

  // The movie's locations, answered in slot 0: its archive base (10045),
  // the program file (10085), the movie file (10086) and the full movie
  // name (10139). Empty: the host answers no name. `as_pointers`: answer
  // as a host outside the library does, with the text's address.
  struct Locations {
    std::string base_file, program_file, movie_file, full_movie_name;
    bool as_pointers = false;
  } locations;

  // The stage: its window (10020); 10092's answer (non-zero: window
  // operations use the stage itself, not its parent); the stage offsets
  // (10059, 10060); the display (10082); the answer to the messages sent
  // through the host (10118, 10128), whose records are logged as
  // "info CODE s0 s1 ...".
  struct Stage {
    std::int32_t window = 0;
    std::int32_t use_itself = 1;
    std::int32_t offset_x = 0, offset_y = 0;
    std::int32_t display = 0;
    std::int32_t message_answer = 0;
  } stage;

  // Runs when a method is called, after its arguments were popped (tests
  // run nested scripts from here).
  std::function<void(RefHost&, const MethodCall&)> on_method;
  // How callmethod pops its arguments (default: the library's own pop).
  std::function<void(std::int32_t movie, VARIANT* out)> pop;

  // The movie's interpret object (made on first use; erased with the host).
  zenprs::interp::TInterpretObject* interpret_object(std::int32_t movie);
  // Hands out a null interpret object for the movie (to test refusals).
  void withhold_interpret_object(std::int32_t movie) { withheld_.push_back(movie); }

  // Property access on the model.
  void set_value(std::int32_t member, std::int32_t id, const VARIANT& v);
  const VARIANT* value(std::int32_t member, std::int32_t id) const;
  std::string value_text(std::int32_t member, std::int32_t id) const;

  // In-process compile and run.
  zenprs::CompileOutcome compile(zenprs::CodeObject& code, std::int32_t score, bool globals);
  std::int32_t run(zenprs::CodeObject* code, std::int32_t score, bool reset,
                   std::int32_t& result_code);

  // The callbacks.
  static void HOSTCALL info(std::int32_t movie, std::int32_t score, std::int32_t code,
                            zenprs::InfoRecord* record);
  static void* HOSTCALL resolve(const char* name);

  static RefHost* active();

 private:
  std::map<std::int32_t, zenprs::interp::TInterpretObject*> objects_;
  std::vector<std::int32_t> withheld_;
  zenprs::InfoCallback saved_info_;
  zenprs::builtins::KernelHooks saved_kernel_;
  void answer(std::int32_t movie, std::int32_t score, std::int32_t code, zenprs::InfoRecord& r);
};

// A VARIANT as text for logs: numbers in C-locale shortest form, strings
// as they are, anything else as its type number in angle brackets.
std::string variant_text(const VARIANT& v);

}  // namespace zenhost
