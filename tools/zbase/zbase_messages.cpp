/*
 * Turns a failing result code into a message that says what to do. explain_failure chooses the
 * text by code. Where the base itself may be the cause, it first asks explain_base, which looks at
 * the path through kind_of and reports a missing file, a folder or a file of another kind. The
 * code's own text follows only if the base proves usable.
 */
#include "zbase_messages.h"

#include <filesystem>
#include <system_error>

#include "zenkrn.h"

namespace {

enum class Kind { Missing, Folder, NotBase, Base };

Kind kind_of(const std::string& path) {
  namespace fs = std::filesystem;
  // With an error code, status() does not throw; a path whose status cannot be had at all counts
  // as Missing. The path is taken as UTF-8.
  std::error_code ec;
  const fs::file_status st = fs::status(fs::u8path(path), ec);
  if (!fs::exists(st)) return Kind::Missing;
  if (fs::is_directory(st)) return Kind::Folder;
  return IsZentrovistaBase(path.c_str()) ? Kind::Base : Kind::NotBase;
}

// A message about `base` when it is not a usable base; false when it is one.
bool explain_base(const std::string& base, std::ostream& err) {
  switch (kind_of(base)) {
    case Kind::Missing:
      err << "zbase: " << base << ": no such base; check the name and the folder, or make it with "
          << "zbase add " << base << " FILE\n";
      return true;
    case Kind::Folder:
      err << "zbase: " << base << ": is a folder; name the base file\n";
      return true;
    case Kind::NotBase:
      err << "zbase: " << base << ": not an archive base (its first bytes are not a base's); check the name, "
          << "or give a new name to make a base\n";
      return true;
    case Kind::Base:
      return false;
  }
  return false;
}

}  // namespace

void explain_failure(const ZbaseFailure& f, std::ostream& err) {
  switch (f.code) {
    case 10:
      // Code 10 serves two commands, told apart by the item: copy names one, add leaves it empty.
      // For a copy, the source base is examined first, since "not in" it makes sense only for a
      // real base.
      if (!f.item.empty()) {  // copy: the item could not be opened in the source base
        if (!explain_base(f.source, err))
          err << "zbase: " << f.item << ": not in " << f.source << " (or deleted); zbase list " << f.source
              << " shows what it holds\n";
      } else if (kind_of(f.source) == Kind::Missing) {
        err << "zbase: " << f.source << ": no such file to add; check the name and the folder\n";
      } else {
        err << "zbase: " << f.source << ": cannot read the file to add; check that you may read it\n";
      }
      return;
    case 20:
      err << "zbase: " << f.item << ": not in " << f.base << " (or deleted); zbase list " << f.base
          << " shows what it holds\n";
      return;
    case 201:
      err << "zbase: a base or item name is empty; name both\n";
      return;
    case 203:
    case 302:
      if (!explain_base(f.base, err))
        err << "zbase: " << f.base << ": the base cannot be used (the kernel's base cache is full?); try again "
            << "with fewer bases open\n";
      return;
    case 13:
      if (!explain_base(f.base, err))
        err << "zbase: " << f.base << ": the operation failed; check that you may write the base and its "
            << "folder, and that the disk has room\n";
      return;
    default:
      // Other codes have no advice, so the number itself is shown.
      err << "zbase: " << f.base << ": failed with result code " << f.code << "\n";
      return;
  }
}
