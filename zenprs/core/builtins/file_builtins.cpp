// Plain files through the system's file handles: createfile, openfile,
// closefile, writefile, eof, fileexists, filesize, wincopyfile. (readfile
// and lineinput store into a variable and live with the engine.)
#include <cmath>
#include <cstring>

#include "builtins/builtins.h"
#include "builtins/script_files.h"
#include "platform/script_files.h"

namespace zenprs::builtins {

const char* const kReadTooLong = "Text too long to read";

// Turns a script's number back into a handle if it is among this context's open files, so a
// made-up or already closed number does not reach the platform calls. The fraction is dropped
// first: 12.7 finds handle 12.
platform::NativeHandle ScriptFiles::find(double number) const {
  if (!std::isfinite(number)) return platform::kNoHandle;
  const double t = std::trunc(number);
  // The 64-bit range ends near 9.22e18 and casting a double beyond it is undefined, so larger
  // numbers are turned away before the cast.
  if (t < -9.2e18 || t > 9.2e18) return platform::kNoHandle;
  const auto h = static_cast<platform::NativeHandle>(static_cast<std::int64_t>(t));
  return open_.count(h) ? h : platform::kNoHandle;
}

bool ScriptFiles::close(double number) {
  const platform::NativeHandle h = find(number);
  if (h == platform::kNoHandle) return false;
  // Erased before the platform call, so the handle counts as closed even when the close reports
  // failure. A second closefile with the same number answers 0 unless the system has handed that
  // number out again.
  open_.erase(h);
  return platform::script_close_file(h);
}

namespace {

void createfile(BuiltinContext& c, Args a, TValue& r) {
  platform::NativeHandle h = platform::script_create_file(a[0].text.c_str());
  if (h == platform::kNoHandle) return set_integer(r, 0);
  c.files.add(h);
  set_integer(r, static_cast<double>(h));
}

// Failure is -1 here but 0 in createfile, so a script has to test each by its own value.
void openfile(BuiltinContext& c, Args a, TValue& r) {
  platform::NativeHandle h = platform::script_open_file(a[0].text.c_str());
  if (h == platform::kNoHandle) return set_integer(r, -1);
  c.files.add(h);
  set_integer(r, static_cast<double>(h));
}

void closefile(BuiltinContext& c, Args a, TValue& r) { set_integer(r, c.files.close(a[0].number) ? 1 : 0); }

// The value's kind alone decides the bytes written: an Integer takes 4, a Real 8, a Char 1, and a
// String its characters with neither length nor terminator.
void writefile(BuiltinContext& c, Args a, TValue& r) {
  const TValue& v = a[1];
  unsigned char bytes[8];
  const void* data = bytes;
  std::size_t count = 0;
  switch (v.kind) {
    case ValueKind::Integer: {
      const std::uint32_t n = static_cast<std::uint32_t>(low32_arg(v.number));
      // Low byte first on any machine: 258 is written as 02 01 00 00.
      for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(n >> (8 * i));
      count = 4;
      break;
    }
    case ValueKind::Real:
      std::memcpy(bytes, &v.number, 8);  // the IEEE double as the machine keeps it
      count = 8;
      break;
    case ValueKind::Char:
      // An empty Char still writes one byte, a zero, so the field keeps its width in the file.
      bytes[0] = static_cast<unsigned char>(v.text.empty() ? 0 : v.text.data()[0]);
      count = 1;
      break;
    case ValueKind::String:
      data = v.text.data();
      count = v.text.size();
      break;
    default:
      r = v;  // nothing to write: the value comes back as it was
      return;
  }
  const platform::NativeHandle h = c.files.find(a[0].number);
  // An empty string needs no platform call and counts as written, but an unknown handle answers 0
  // even then.
  const bool ok = h != platform::kNoHandle && (count == 0 || platform::script_write_file(h, data, count));
  set_integer(r, ok ? 1 : 0);
}

// Leans towards 1: an unknown handle, or a size or position that cannot be read, counts as the
// end, so a script looping until eof stops instead of spinning.
void eof(BuiltinContext& c, Args a, TValue& r) {
  const platform::NativeHandle h = c.files.find(a[0].number);
  if (h == platform::kNoHandle) return set_integer(r, 1);
  const std::int64_t size = platform::script_file_size(h);
  const std::int64_t at = size < 0 ? -1 : platform::script_file_position(h);
  set_integer(r, size < 0 || at < 0 || at == size ? 1 : 0);
}

void fileexists(BuiltinContext&, Args a, TValue& r) {
  set_integer(r, platform::file_exists(a[0].text.c_str()) ? 1 : 0);
}

void filesize(BuiltinContext&, Args a, TValue& r) {
  const std::int64_t size = platform::file_size_read_write(a[0].text.c_str());
  // A file whose size cannot be had answers 0, the same as an empty one.
  set_integer(r, size < 0 ? 0 : static_cast<double>(size));
}

void wincopyfile(BuiltinContext&, Args a, TValue& r) {
  // The fraction is cut first, so 0.5 leaves the flag off while 1 or -1 sets it.
  const bool fail_if_exists = whole_arg(a[2].number) != 0;
  set_integer(r, platform::copy_file(a[0].text.c_str(), a[1].text.c_str(), fail_if_exists));
}

using namespace rows;

// In the kind strings a comma separates arguments and the letters list the kinds one argument
// accepts. For writefile, "i,ircs" matches the four kinds its switch writes.
constexpr Routine kRows[] = {
    own(116, "createfile", "(Filename : String) : Integer", "s", I, "CreateFile-function").runs(&createfile),
    own(117, "writefile", "(FileHandle : Integer, Value : Integer/Real/String) : Integer", "i,ircs", I,
        "WriteFile-function")
        .runs(&writefile),
    own(118, "closefile", "(FileHandle : Integer) : Integer", "i", I, "CloseFile-function").runs(&closefile),
    own(119, "fileexists", "(Filename : String) : Integer", "s", I, "FileExists-function").runs(&fileexists),
    own(120, "openfile", "(Filename : String) : Integer", "s", I, "OpenFile-function").runs(&openfile),
    own(123, "eof", "(FileHandle : Integer) : Integer", "i", I, "EOF-function").runs(&eof),
    own(170, "filesize", "(Filename : String) : Integer", "s", I, "FileSize-function").runs(&filesize),
    common(236, "wincopyfile", "(sSrcFile : String; sDstFile : String; iFailIfExist: Integer;) : integer",
           "s,s,i", I)
        .runs(&wincopyfile),
};

}  // namespace

RoutineList file_routines() { return list_of(kRows); }

}  // namespace zenprs::builtins
