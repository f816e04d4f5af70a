// Folders and drives: getdir, chdir, mkdir/createdir, findfiles, getdrives,
// getdrivetype, getvolumeserialnumber, getsystempath. Folder names handed
// back end in a backslash, the separator book scripts join names with (the
// posix seam reads it as a separator too).
#include <cstdio>
#include <string>

#include "builtins/builtins.h"
#include "interp/run_time_error.h"
#include "platform/script_files.h"

namespace zenprs::builtins {
namespace {

// An empty folder stays empty instead of turning into a bare backslash, which would name the root.
// A separator of either sort already at the end is kept, so "C:\" does not gain a second one.
std::string with_backslash(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder.push_back('\\');
  return folder;
}

// The run ends with the platform's input-output error.
[[noreturn]] void raise_io_error(std::uint32_t code) {
  interp::raise_other_error("I/O error " + std::to_string(code));
}

void getdir(BuiltinContext&, Args, TValue& r) { set_string(r, with_backslash(platform::current_folder())); }

// A zero code means success. Any other ends the run with the code in the message, because this is
// a statement and has no result to report it through.
void chdir(BuiltinContext&, Args a, TValue&) {
  if (std::uint32_t e = platform::change_folder(a[0].text.c_str())) raise_io_error(e);
}

void mkdir(BuiltinContext&, Args a, TValue&) {
  if (std::uint32_t e = platform::make_folder(a[0].text.c_str())) raise_io_error(e);
}

void findfiles(BuiltinContext&, Args a, TValue& r) {
  std::string out;
  for (const std::string& name : platform::find_entries(a[0].text.c_str())) {
    // The break goes before each name but the first, so the list has none at its end, and a search
    // without matches gives an empty string.
    if (!out.empty()) out += "\r\n";
    out += name;
  }
  set_string(r, out);
}

void getdrives(BuiltinContext&, Args, TValue& r) {
  const std::uint32_t mask = platform::logical_drives();
  std::string out;
  // Bit i stands for the letter i places after A: a mask with bits 2 and 3 set gives "CD".
  for (int i = 0; i < 32; ++i)
    if (mask & (1u << i)) out.push_back(static_cast<char>(65 + i));
  set_string(r, out);
}

void getdrivetype(BuiltinContext&, Args a, TValue& r) {
  if (a[0].text.empty()) return set_integer(r, 0);
  // Only the first character counts: "D", "D:" and "D:\books" all ask about "D:\". The empty text
  // is answered above because there is no first character to read.
  const std::string root = std::string(1, a[0].text.data()[0]) + ":\\";
  set_integer(r, platform::drive_type(root.c_str()));
}

void getvolumeserialnumber(BuiltinContext&, Args a, TValue& r) {
  std::string root(a[0].text.view());
  std::uint32_t serial = 0;
  // Only a single character is completed to a root; longer text goes to the platform as given,
  // unlike in getdrivetype.
  if (root.size() == 1) root += ":\\";
  if (root.empty() || !platform::volume_serial(root.c_str(), serial)) serial = 0;
  char text[10];
  // Serial 1A2B3C4D hex prints as "1A2B-3C4D", and a failed query as "0000-0000". The nine
  // characters and the terminator fill the buffer exactly.
  std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                static_cast<unsigned>(serial & 0xffffu));
  set_string(r, text);
}

void getsystempath(BuiltinContext&, Args a, TValue& r) {
  using platform::SystemFolder;
  static const SystemFolder kFolders[] = {SystemFolder::ProgramFiles, SystemFolder::Personal,
                                          SystemFolder::Pictures,     SystemFolder::Desktop,
                                          SystemFolder::StartUp,      SystemFolder::AppData};
  const std::int64_t n = whole_arg(a[0].number);
  std::string folder;
  // Scripts number the folders from 10 in table order, so 13 picks Desktop; reordering the table
  // would change what existing scripts get. Any other number leaves the folder empty, and the
  // script receives an empty string.
  if (n >= 10 && n <= 15) folder = platform::system_folder(kFolders[n - 10]);
  set_string(r, with_backslash(folder));
}

using namespace rows;

// createdir and mkdir are two names for one routine and share both number and function.
constexpr Routine kRows[] = {
    own(152, "getdir", "() : String", "", S, "GetDir-statement").runs(&getdir),
    common(206, "getdrives", "() : String", "", S).runs(&getdrives),
    common(207, "getdrivetype", "(Drive : String/Char) : Integer", "s", I).runs(&getdrivetype),
    common(218, "getvolumeserialnumber", "(Drive : String/Char) : String", "s", S).runs(&getvolumeserialnumber),
    common(234, "findfiles", "(Path : String) : String", "s", S).runs(&findfiles),
    common(235, "getsystempath", "(SystemPath : Integer) : String", "i", S).runs(&getsystempath),
    common(1007, "chdir", "(Dir : String)", "s").runs(&chdir),
    common(1038, "createdir", "(NewDir : String)", "s").runs(&mkdir),
    common(1038, "mkdir", "(NewDir : String)", "s").runs(&mkdir),
};

}  // namespace

RoutineList folder_routines() { return list_of(kRows); }

}  // namespace zenprs::builtins
