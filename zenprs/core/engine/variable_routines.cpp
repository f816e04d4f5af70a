// readfile and lineinput: they read from one of the script's files into a
// script variable, so they read their second argument as a variable (with
// an optional subscript) instead of a value.
#include <cstring>
#include <string>

#include "builtins/builtins.h"
#include "engine/interpreter.h"
#include "engine/routines.h"
#include "library.h"
#include "platform/script_files.h"

namespace zenprs::engine {
namespace {

// The variable argument after the handle: where it is and what it holds.
struct VariableArgument {
  std::int32_t slot = 0;
  bool global = false;
  bool indexed = false;
  std::int64_t index = 0;
};

// Reads `readfile(handle, var` / `lineinput(handle, var`: the handle's
// file (kNoHandle when it is not one of the script's) and the variable.
platform::NativeHandle read_arguments(TInterpret& in, VariableArgument& var, TValue& value) {
  TValue handle;
  in.next_argument(handle);
  in.advance();  // over Comma
  TokenTypeEdit* n = in.current();
  if (!n || (n->Kind != NodeKind::Ident && n->Kind != NodeKind::GlobalVar))
    interp::raise_run_error(interp::kErrInvalidParameter);  // the compiler made a variable here
  var.global = n->Kind == NodeKind::GlobalVar;
  var.slot = n->Code;
  in.advance();
  var.indexed = in.subscript(var.index);
  if (var.indexed)
    in.load(value, var.slot, var.global, var.index);
  else
    in.load(value, var.slot, var.global);
  return in.library().builtins.files.find(handle.number);
}

void store(TInterpret& in, const VariableArgument& var, const TValue& value) {
  if (var.indexed)
    in.store(value, var.slot, var.global, var.index);
  else
    in.store(value, var.slot, var.global);
}

bool read_exact(platform::NativeHandle h, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  while (got < count) {
    std::int64_t n = platform::script_read_file(h, static_cast<char*>(buffer) + got, count - got);
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

void readfile(TInterpret& in, TValue& result) {
  VariableArgument var;
  TValue value;
  const platform::NativeHandle h = read_arguments(in, var, value);
  bool ok = false;
  if (h != platform::kNoHandle) {
    unsigned char bytes[8] = {};
    std::size_t got = 0;
    switch (value.kind) {
      case ValueKind::Integer:
        ok = read_exact(h, bytes, 4, got);
        value.number = static_cast<double>(static_cast<std::uint32_t>(bytes[0]) | bytes[1] << 8 |
                                           bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
        break;
      case ValueKind::Real: {
        ok = read_exact(h, bytes, 8, got);
        double d;
        std::memcpy(&d, bytes, 8);
        value.number = d;
        break;
      }
      case ValueKind::Char:
        ok = read_exact(h, bytes, 1, got);
        value.text.assign(std::string_view(reinterpret_cast<const char*>(bytes), got));
        break;
      case ValueKind::String: {
        // As many bytes as the variable's text is long; the text read ends
        // at its first zero byte.
        const std::size_t want = value.text.size();
        if (want > builtins::kMaxScriptRead) interp::raise_other_error(builtins::kReadTooLong);
        std::string buffer(want, '\0');
        ok = read_exact(h, buffer.data(), want, got);
        buffer.resize(got);
        value.text.assign(std::string_view(buffer.c_str()));
        break;
      }
      default: break;  // other kinds read nothing
    }
    if (ok) store(in, var, value);
  }
  builtins::set_integer(result, ok ? 1 : 0);
}

void lineinput(TInterpret& in, TValue& result) {
  VariableArgument var;
  TValue value;
  const platform::NativeHandle h = read_arguments(in, var, value);
  std::string line;
  bool last_read_a_byte = false;
  if (h != platform::kNoHandle) {
    for (;;) {
      char c;
      last_read_a_byte = platform::script_read_file(h, &c, 1) == 1;
      if (!last_read_a_byte) break;
      if (c == 13) {
        last_read_a_byte = platform::script_read_file(h, &c, 1) == 1;  // the line feed, dropped
        break;
      }
      if (line.size() >= builtins::kMaxScriptRead) interp::raise_other_error(builtins::kReadTooLong);
      line.push_back(c);
    }
  }
  TValue text = interp::string_value(line);
  store(in, var, text);
  builtins::set_integer(result, last_read_a_byte || !line.empty() ? 1 : 0);
}

using namespace rows;

constexpr Routine kRows[] = {
    own(121, "readfile", "(FileHandle : Integer, var Value : Integer/Real/String) : Integer", "i,&*", I,
        "ReadFile-function")
        .runs_raw(&readfile),
    own(183, "lineinput", "(FileHandle : Integer, var Value : String) : Integer", "i,&s", I,
        "LineInput-function")
        .runs_raw(&lineinput),
};

}  // namespace

RoutineList variable_routines() { return list_of(kRows); }

}  // namespace zenprs::engine
