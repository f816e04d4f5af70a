/*
 * Runs one archive base command per call. zbase_run picks a branch by the command word and the
 * number of arguments, calls the kernel function for it, prints the result code on out and turns
 * it into the exit status. Apart from generate, the commands leave that last step to status(),
 * which hands a failing code to explain_failure with the names involved. Generation reports
 * through a callback without a user pointer, so its error stream is kept in g_err while it runs.
 */
#include "zbase_cli.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "platform/com_stream.h"
#include "platform/file.h"
#include "zbase_messages.h"
#include "zenkrn.h"

namespace {

const char kUsage[] =
    "usage: zbase [--ini FILE] COMMAND ...\n"
    "  add BASE FILE                      add or replace a file\n"
    "  addmany BASE FILE...               add files to an existing base\n"
    "  entry BASE NAME KIND POSITION SIZE add an index entry\n"
    "  get BASE NAME                      RESULT WHERE POSITION SIZE SLOT\n"
    "  extract BASE NAME DEST             write an item to a file\n"
    "  delete BASE NAME                   mark an item deleted\n"
    "  list BASE                          live entries: NAME SIZE\n"
    "  index BASE                         every entry: NAME SIZE (deleted: negative)\n"
    "  generate OUT BASE=NUMBER...        build an index base over file bases\n"
    "  copy FROM TO NAME                  copy an item between bases\n";

// Set just before the generation calls and cleared after them. It is one variable for the whole
// process, so two generations must not run at the same time.
std::ostream* g_err = nullptr;  // where generation messages go

// Accepts a decimal number only if it fills the whole word: "12x" stops at x and is refused. errno
// is cleared first because strtoll sets it on overflow but never resets it. The range test then
// refuses values such as 2147483648 that fit long long but not 32 bits. out changes only on
// success.
bool to_int(const char* s, std::int32_t& out) {
  if (!s || !*s) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s, &end, 10);
  if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// 0 when the code is one of `good`; otherwise 1, after saying why on `err`.
int status(std::int32_t code, std::initializer_list<std::int32_t> good, const ZbaseFailure& about,
           std::ostream& err) {
  for (std::int32_t g : good)
    if (code == g) return 0;
  // Callers pass 0 as the code in `about`; the real one is filled in on a copy.
  ZbaseFailure f = about;
  f.code = code;
  explain_failure(f, err);
  return 1;
}

// user is the string that the list command passes to EnumIndex. Collecting the lines there lets
// the result code be printed before them.
void ZENREGCALL collect_entry(void* user, const char* name, std::int32_t size) {
  *static_cast<std::string*>(user) += std::string(name) + ' ' + std::to_string(size) + '\n';
}

int32_t ZENCALL generation_message(int32_t position, int32_t question, const char* message) {
  if (message && g_err) *g_err << message << '\n';
  return 0;  // never abort
}

int usage(std::ostream& err) {
  err << kUsage;
  return 1;
}

}  // namespace

int zbase_run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // main passes argc - 1, which is -1 for an empty argument vector; that counts as no arguments.
  std::vector<const char*> a(argv, argv + (argc > 0 ? argc : 0));
  // --ini is recognised only as the first word. Without a file after it, it falls through as a
  // command that does not exist and gets the usage text.
  if (a.size() >= 2 && std::strcmp(a[0], "--ini") == 0) {
    if (!platform::file_exists(a[1])) {
      err << "zbase: " << a[1] << ": no such configuration file; check the name and the folder\n";
      return 1;
    }
    ReadINIFile(a[1]);
    a.erase(a.begin(), a.begin() + 2);
  }
  if (a.empty()) return usage(err);
  const std::string cmd = a[0];
  const std::size_t n = a.size() - 1;  // arguments after the command
  // Counts from the word after the command and checks no bounds, so a branch must test n before it
  // calls this.
  auto arg = [&](std::size_t i) { return a[i + 1]; };

  if (cmd == "add" && n == 2) {
    const std::int32_t code = AddFile(arg(0), arg(1), nullptr);
    out << code << '\n';
    // The empty item marks this as an add: explain_failure reads code 10 differently when an item
    // is named.
    return status(code, {1, 2, 3}, {0, arg(0), "", arg(1)}, err);
  }
  if (cmd == "addmany" && n >= 2) {
    std::vector<const char*> paths(a.begin() + 2, a.end());
    std::int32_t replaced = 0, added = 0;
    // The third argument is the index of the last path, not the count: three files give 2. The n
    // >= 2 test above ensures at least one path.
    const std::int32_t code = AddMultipleFiles(arg(0), paths.data(), static_cast<std::int32_t>(paths.size()) - 1,
                                               &replaced, &added, nullptr);
    out << code << '\n' << "added " << added << " replaced " << replaced << '\n';
    return status(code, {3}, {0, arg(0), "", ""}, err);
  }
  if (cmd == "entry" && n == 5) {
    std::int32_t kind, position, size;
    // The kind is stored in a single byte, hence 0 to 255. A bad number ends in the usage text
    // before the kernel is called, so no result code is printed.
    if (!to_int(arg(2), kind) || kind < 0 || kind > 255 || !to_int(arg(3), position) || !to_int(arg(4), size))
      return usage(err);
    TBaseFileInfo e;
    e.where = static_cast<std::uint8_t>(kind);
    e.position = position;
    e.size = size;
    e.slot = 0;
    const std::int32_t code = AddIndexEntry(arg(0), arg(1), e);
    out << code << '\n';
    return status(code, {1, 2, 3}, {0, arg(0), arg(1), ""}, err);
  }
  if (cmd == "get" && n == 2) {
    TBaseFileInfo info;
    const std::int32_t code = GetFile(arg(0), arg(1), &info);
    out << code << ' ' << static_cast<int>(info.where) << ' ' << info.position << ' ' << info.size << ' '
        << info.slot << '\n';
    return status(code, {1}, {0, arg(0), arg(1), ""}, err);
  }
  if (cmd == "extract" && n == 3) {
    const std::int32_t code = ExtractFile(arg(0), arg(1), arg(2));
    out << code << '\n';
    return status(code, {1}, {0, arg(0), arg(1), ""}, err);
  }
  if (cmd == "delete" && n == 2) {
    const std::int32_t code = DeleteFile(arg(0), arg(1));
    out << code << '\n';
    return status(code, {1}, {0, arg(0), arg(1), ""}, err);
  }
  if (cmd == "list" && n == 1) {
    std::int32_t count = 0;
    std::string lines;
    const std::int32_t code = EnumIndex(arg(0), &count, collect_entry, &lines);
    out << code << '\n' << lines;
    return status(code, {1}, {0, arg(0), "", ""}, err);
  }
  if (cmd == "index" && n == 1) {
    IStream* const* ref = nullptr;
    const std::int32_t code = GetIndex(arg(0), &ref);
    out << code << '\n';
    if (code == 1 && ref && *ref) {
      // The stream is read into a string of our own, and RemoveIndex is called only after the
      // listing is done.
      const std::string bytes = platform::read_rest(*ref);
      const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
      const std::size_t size = bytes.size();
      // Puts together a 32-bit number stored low byte first: 05 00 00 00 gives 5. Going through an
      // unsigned value keeps negative sizes, which mark deleted entries: FE FF FF FF gives -2.
      auto i32 = [&](std::size_t at) {
        std::uint32_t u = 0;
        for (int k = 3; k >= 0; --k) u = (u << 8) | p[at + k];
        return static_cast<std::int32_t>(u);
      };
      std::size_t at = 4;
      const std::int32_t count = size >= 4 ? i32(0) : 0;
      // After the 4-byte count, an entry is a length byte, the name and a 4-byte size. An entry
      // "apple" at offset 4 has its name at 5 to 9 and its size at 10 to 13, so the next one
      // starts at 14.
      for (std::int32_t i = 0; i < count && at < size; ++i) {
        const std::size_t len = p[at];
        // An entry cut short by the end of the data ends the listing instead of being read past
        // the buffer.
        if (at + 1 + len + 4 > size) break;
        out << std::string(reinterpret_cast<const char*>(p + at + 1), len) << ' ' << i32(at + 1 + len) << '\n';
        at += 1 + len + 4;
      }
      RemoveIndex();
    }
    return status(code, {1}, {0, arg(0), "", ""}, err);
  }
  if (cmd == "generate" && n >= 2) {
    std::vector<std::string> names;
    std::vector<std::int32_t> numbers;
    // Starts at 1 because argument 0 is OUT. The last = separates the number, so a path may
    // contain one itself: "a=b.zb=7" gives the name "a=b.zb" and the number 7.
    for (std::size_t i = 1; i < n; ++i) {
      const std::string entry = arg(i);  // NAME=NUMBER
      const std::size_t eq = entry.rfind('=');
      std::int32_t number;
      if (eq == std::string::npos || !to_int(entry.c_str() + eq + 1, number)) return usage(err);
      names.push_back(entry.substr(0, eq));
      numbers.push_back(number);
    }
    // The kernel takes the list as a class-library dynamic array: the
    // element count in the 32-bit word right before the first element.
    std::vector<ZenIndexSource> block(names.size() + 1);
    // The sources start at element 1; element 0 only makes room for the count. The name pointers
    // point into `names`, which must not change until generation is done, as growing it could move
    // the strings.
    for (std::size_t i = 0; i < names.size(); ++i) {
      block[i + 1].name = names[i].c_str();
      block[i + 1].number = numbers[i];
    }
    const std::int32_t count = static_cast<std::int32_t>(names.size());
    // With two sources, the four bytes just before block[1] hold 2.
    std::memcpy(reinterpret_cast<char*>(&block[1]) - 4, &count, 4);
    g_err = &err;
    void* context = nullptr;
    const std::int32_t total = SetupIndexBaseGeneration(&context, generation_message, 1000, &block[1], arg(0));
    // The total goes to err, so out carries the result code alone.
    err << total << " entries in the input bases\n";
    const std::int32_t code = DoIndexBaseGeneration(context);
    g_err = nullptr;
    out << code << '\n';
    // Success is 0 here, unlike in the other commands, so status() is not used.
    if (code != 0) err << "zbase: " << arg(0) << ": the index base was not written; see the messages above\n";
    return code == 0 ? 0 : 1;
  }
  if (cmd == "copy" && n == 3) {
    const std::int32_t code = CopyFile(arg(0), arg(1), arg(2));
    out << code << '\n';
    // The failure record wants the base worked on first, so TO comes before the item, and FROM
    // goes last as the source.
    return status(code, {1, 2, 3}, {0, arg(1), arg(2), arg(0)}, err);
  }
  // A known command with the wrong number of arguments ends here too.
  return usage(err);
}
