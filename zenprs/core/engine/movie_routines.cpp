// The movie's own locations (getmoviedir, getbasedir, getexedir,
// getbasename, getfullmoviename), asked of the host through the info
// callback, and the routines that work on the movie's base or on a base's
// index: getbaseindex, getresourcestring, asltodir.
#include <string>
#include <string_view>
#include <vector>

#include "builtins/builtins.h"
#include "engine/info_text.h"
#include "engine/interpreter.h"
#include "engine/routines.h"
#include "library.h"
#include "platform/file.h"
#include "platform/script_files.h"

namespace zenprs::engine {
namespace {

using Args = const TValue*;

constexpr std::int32_t kInfoExeFile = 10085;
constexpr std::int32_t kInfoMovieFile = 10086;
constexpr std::int32_t kInfoFullMovieName = 10139;

// Largest item getresourcestring and asltodir take from a base (an asset
// list, a text, a file to write out); a larger one is left alone.
constexpr std::size_t kMaxItem = 256u << 20;
// An asset list's lines are read into a buffer of this size.
constexpr std::size_t kAssetLineBuffer = 8192;

builtins::KernelHooks& kernel(TInterpret& in) { return in.library().builtins.kernel; }

// The host's answer in slot 0 of an info request; empty when it gave none.
std::string location(TInterpret& in, std::int32_t code) {
  InfoRecord rec{};
  in.info(code, rec);
  const char* text = answer_text(rec, 0);
  return text ? std::string(text) : std::string();
}

// The folder part of a file name, ending in its separator; empty for an
// empty name or a name without a folder part.
std::string folder_of(const std::string& name) {
  const std::size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

template <std::int32_t Code>
void folder_location(TInterpret& in, Args, std::size_t, TValue& r) {
  builtins::set_string(r, folder_of(location(in, Code)));
}

template <std::int32_t Code>
void name_location(TInterpret& in, Args, std::size_t, TValue& r) {
  builtins::set_string(r, location(in, Code));
}

void getbaseindex(TInterpret& in, Args a, std::size_t n, TValue& r) {
  in.index_text.clear();
  std::vector<std::string> names;
  if (n > 0 && kernel(in).enum_index) {
    kernel(in).enum_index(a[0].text.c_str(), &names, [](void* user, const char* name) {
      static_cast<std::vector<std::string>*>(user)->emplace_back(name ? name : "");
    });
  }
  // Each name goes in front of those before it: the last one comes first.
  for (auto it = names.rbegin(); it != names.rend(); ++it) in.index_text += *it + "\r\n";
  builtins::set_string(r, in.index_text);
}

// An item of the movie's base; false when it does not open, cannot be
// read or is larger than kMaxItem.
bool movie_item(TInterpret& in, const std::string& base, const std::string& name, std::string& bytes) {
  bytes.clear();
  return kernel(in).read_item && kernel(in).read_item(base.c_str(), name.c_str(), kMaxItem, bytes) == 1;
}

void getresourcestring(TInterpret& in, Args a, std::size_t n, TValue& r) {
  std::string_view name = n > 0 ? a[0].text.view() : std::string_view();
  std::string entry;
  if (name.size() >= 2 && name.front() == '<' && name.back() == '>')
    entry = std::string(name.substr(1, name.size() - 2)) + ".txt";
  else if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
    entry = std::string(name.substr(1, name.size() - 2));
  else
    return builtins::set_string(r, "");  // the base is not touched
  std::string bytes;
  if (!movie_item(in, location(in, kInfoBaseFile), entry, bytes)) return builtins::set_string(r, "");
  builtins::set_string(r, std::string_view(bytes.c_str()));  // up to the first zero byte
}

// A name asltodir may write: no folder part, no drive, not . or ..
bool plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

// Writes the file whole or not at all: the bytes go to a file beside it
// that then replaces it.
bool write_whole(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".~" + std::to_string(platform::process_id());
  platform::File f = platform::File::create(temp.c_str());
  bool ok = f.is_open() && (bytes.empty() || f.write_at(0, bytes.data(), bytes.size()));
  f.close();
  if (ok) ok = platform::replace_file(temp.c_str(), path.c_str(), false);
  if (!ok) platform::remove_file(temp.c_str());
  return ok;
}

// The asset list's lines: a line ends at a carriage return and the byte
// after it is skipped; the last may end at the end of the data. A line
// longer than the line buffer is reported as `too_long` instead.
template <typename Each>
void each_asset_line(const std::string& list, Each each) {
  std::size_t pos = 0;
  while (pos < list.size()) {
    std::size_t end = list.find('\r', pos);
    if (end == std::string::npos) end = list.size();
    const bool fits = end - pos < kAssetLineBuffer;
    each(list.substr(pos, fits ? end - pos : 0), !fits);
    pos = end + 2;  // past the carriage return and the byte after it
  }
}

void asltodir(TInterpret& in, Args a, std::size_t n, TValue&) {
  if (n < 3) interp::raise_run_error(interp::kErrInvalidParameter);
  const std::string dir(a[0].text.view());
  const std::string list_name(a[1].text.view());
  if (builtins::whole_arg(a[2].number) != 0) platform::remove_plain_files(dir.c_str());
  if (list_name.empty()) return;
  const std::string base = location(in, kInfoBaseFile);
  std::string list;
  if (!movie_item(in, base, list_name, list)) return;
  each_asset_line(list, [&](const std::string& name, bool too_long) {
    if (too_long) {
      debug_out("asltodir: a line of " + list_name + " is longer than 8192 bytes; skipped");
      return;
    }
    if (name.empty()) return;
    if (!plain_name(name)) {
      debug_out("asltodir: " + name + " is not a plain file name; skipped");
      return;
    }
    std::string bytes;
    if (!movie_item(in, base, name, bytes)) return;
    // An empty folder name means the current folder (not the root).
    const std::string path = dir.empty() ? name : dir + "\\" + name;
    if (!write_whole(path, bytes)) debug_out("asltodir: cannot write " + name);
  });
}

using namespace rows;

constexpr Routine kRows[] = {
    own(153, "getmoviedir", "() : String", "", S, "GetMovieDir-statement").runs(&folder_location<kInfoMovieFile>),
    own(154, "getbasedir", "() : String", "", S, "GetBaseDir-statement").runs(&folder_location<kInfoBaseFile>),
    own(155, "getexedir", "() : String", "", S, "GetExeDir-statement").runs(&folder_location<kInfoExeFile>),
    own(182, "getbasename", "() : String", "", S, "GetBaseName-statement").runs(&name_location<kInfoBaseFile>),
    own(186, "getresourcestring", "(ResourceName : String) : String", "s", S, "GetResourceString-function")
        .runs(&getresourcestring),
    common(231, "getbaseindex", "(Base : String) : String", "s", S).runs(&getbaseindex),
    common(233, "getfullmoviename", "() : String", "", S).runs(&name_location<kInfoFullMovieName>),
    common(1039, "asltodir", "(directorypath : String; assetlistfile : String; emptydir : integer)", "s,s,i")
        .runs(&asltodir),
};

}  // namespace

RoutineList movie_routines() { return list_of(kRows); }

}  // namespace zenprs::engine
