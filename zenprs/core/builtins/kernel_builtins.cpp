// What scripts reach of the kernel and the profile functions: INI files
// (readinifile, writeinifile, getinifile, rereadinifile) and archive bases
// by name (addfile, deletefile, extractfile, fileexistsinbase). The base
// routines hand the kernel's result codes to the script unchanged.
#include "builtins/builtins.h"
#include "platform/ini.h"

namespace zenprs::builtins {
namespace {

// What a base routine answers when no kernel is linked: "no base".
constexpr std::int32_t kNoBase = 203;

// The profile functions' buffer: at most 511 characters of a value.
constexpr std::size_t kIniValueBuffer = 512;

void readinifile(BuiltinContext&, Args a, TValue& r) {
  if (a[1].text.empty() || a[2].text.empty()) return set_string(r, "");
  set_string(r, platform::read_ini_value(a[0].text.c_str(), a[1].text.c_str(), a[2].text.c_str(),
                                         kIniValueBuffer));
}

void writeinifile(BuiltinContext&, Args a, TValue& r) {
  set_integer(r, platform::write_ini_value(a[0].text.c_str(), a[1].text.c_str(), a[2].text.c_str(),
                                           a[3].text.c_str())
                     ? 1
                     : 0);
}

void getinifile(BuiltinContext& c, Args, TValue& r) {
  const char* name = c.kernel.ini_file ? c.kernel.ini_file() : nullptr;
  set_string(r, name ? name : "");
}

void rereadinifile(BuiltinContext& c, Args a, TValue&) {
  if (c.kernel.read_ini_file) c.kernel.read_ini_file(a[0].text.c_str());
}

void addfile(BuiltinContext& c, Args a, TValue& r) {
  set_integer(r, c.kernel.add_file ? c.kernel.add_file(a[0].text.c_str(), a[1].text.c_str()) : kNoBase);
}

void deletefile(BuiltinContext& c, Args a, TValue& r) {
  set_integer(r, c.kernel.delete_file ? c.kernel.delete_file(a[0].text.c_str(), a[1].text.c_str()) : kNoBase);
}

void extractfile(BuiltinContext& c, Args a, TValue& r) {
  set_integer(r, c.kernel.extract_file
                     ? c.kernel.extract_file(a[0].text.c_str(), a[1].text.c_str(), a[2].text.c_str())
                     : kNoBase);
}

void fileexistsinbase(BuiltinContext& c, Args a, TValue& r) {
  set_integer(r, c.kernel.get_file ? c.kernel.get_file(a[0].text.c_str(), a[1].text.c_str()) : kNoBase);
}

using namespace rows;

constexpr Routine kRows[] = {
    own(161, "readinifile", "(Filename : String; Section : String; Key : String) : String", "s,s,s", S,
        "ReadINIFile-function")
        .runs(&readinifile),
    own(169, "writeinifile", "(Filename : String; Section : String; Key : String; Value : String) : integer",
        "s,s,s,s", I, "WriteINIFile-function")
        .runs(&writeinifile),
    own(181, "fileexistsinbase", "(Basefile : String; Filename : String) : Integer", "s,s", I,
        "FileExistsInBase-function")
        .runs(&fileexistsinbase),
    common(217, "getinifile", "() : String", "", S).runs(&getinifile),
    common(229, "addfile", "(Base : String; File : String) : Integer", "s,s", I).runs(&addfile),
    common(230, "deletefile", "(Base : String; File : String) : Integer", "s,s", I).runs(&deletefile),
    common(232, "extractfile", "(Base : String; File : String; Destination : String) : Integer", "s,s,s", I)
        .runs(&extractfile),
    common(1030, "rereadinifile", "(INIFile : String)", "s").runs(&rereadinifile),
};

}  // namespace

RoutineList kernel_routines() { return list_of(kRows); }

}  // namespace zenprs::builtins
