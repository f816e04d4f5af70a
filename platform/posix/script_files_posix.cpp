// posix files, folders and drives for book scripts. posix has no drive
// letters, volume serials or registry: logical_drives() is 0, drive_type()
// 1 (no root folder), volume_serial() and system_folder() find nothing.
// Wildcards match as on Windows: letter case does not count and "*.*"
// matches every name.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/script_files.h"

namespace platform {
namespace {

std::string local_path(const char* path) {
  std::string p(path ? path : "");
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

int fd_of(NativeHandle h) { return static_cast<int>(h); }

// Plain files only, as on Windows where a folder does not open as a file.
NativeHandle open_plain(const char* path, int flags) {
  if (!path || !*path) return kNoHandle;
  int fd;
  do fd = ::open(local_path(path).c_str(), flags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return kNoHandle;
  // The check is made on the open descriptor, so it concerns the very file that was opened.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kNoHandle;
  }
  return fd;
}

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// p is the pattern, s the name. A star first matches nothing; each later mismatch returns to it
// and lets it take one more character. "*ab" against "aab" fails at the second 'a', restarts there
// and then matches.
bool matches(const char* p, const char* s) {
  // Iterative * matching with one backtrack point.
  const char *star = nullptr, *resume = nullptr;
  while (*s) {
    if (*p == '*') {
      star = p++;
      resume = s;
    } else if (*p == '?' || (*p && folded(*p) == folded(*s))) {
      ++p;
      ++s;
    } else if (star) {
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return !*p;
}

// "a/b" gives "a" and "b", "/b" gives "/" and "b", and a bare "b" is looked up in ".".
void split(const std::string& path, std::string& dir, std::string& name) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    dir = ".";
    name = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

// A folder that cannot be opened yields no calls. The name belongs to readdir(), so the callback
// must copy what it keeps.
template <typename Each>
void each_entry(const std::string& dir, Each each) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) each(e->d_name);
  ::closedir(d);
}

}  // namespace

NativeHandle script_create_file(const char* path) { return open_plain(path, O_RDWR | O_CREAT | O_TRUNC); }

NativeHandle script_open_file(const char* path) { return open_plain(path, O_RDONLY); }

bool script_close_file(NativeHandle h) { return h != kNoHandle && ::close(fd_of(h)) == 0; }

// write() may take just part of the data, so the rest is offered again until none is left. A
// return of 0 counts as failure, or the loop could spin for ever.
bool script_write_file(NativeHandle h, const void* data, std::size_t count) {
  const char* p = static_cast<const char*>(data);
  while (count > 0) {
    ssize_t n = ::write(fd_of(h), p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// One successful read, which may be shorter than count; 0 means the end of the file and -1 an
// error.
std::int64_t script_read_file(NativeHandle h, void* buffer, std::size_t count) {
  ssize_t n;
  do n = ::read(fd_of(h), buffer, count);
  while (n < 0 && errno == EINTR);
  return n;
}

std::int64_t script_file_size(NativeHandle h) {
  struct stat st;
  return ::fstat(fd_of(h), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

std::int64_t script_file_position(NativeHandle h) {
  off_t at = ::lseek(fd_of(h), 0, SEEK_CUR);
  return at < 0 ? -1 : static_cast<std::int64_t>(at);
}

// Opening for writing too makes a file without write permission answer -1.
std::int64_t file_size_read_write(const char* path) {
  NativeHandle h = open_plain(path, O_RDWR | O_CLOEXEC);
  if (h == kNoHandle) return -1;
  std::int64_t size = script_file_size(h);
  ::close(fd_of(h));
  return size;
}

std::uint32_t copy_file(const char* from, const char* to, bool fail_if_exists) {
  NativeHandle in = open_plain(from, O_RDONLY | O_CLOEXEC);
  if (in == kNoHandle) return errno ? static_cast<std::uint32_t>(errno) : ENOENT;
  // O_EXCL makes an existing target fail within open() itself; otherwise its old content is cut
  // off.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (fail_if_exists ? O_EXCL : O_TRUNC);
  int out = to && *to ? ::open(local_path(to).c_str(), flags, 0666) : -1;
  if (out < 0) {
    // Saved before close(), which may change errno.
    std::uint32_t e = to && *to ? static_cast<std::uint32_t>(errno) : ENOENT;
    ::close(fd_of(in));
    return e;
  }
  char buf[65536];
  std::uint32_t error = 0;
  for (;;) {
    std::int64_t n = script_read_file(in, buf, sizeof buf);
    if (n < 0) {
      error = static_cast<std::uint32_t>(errno);
      break;
    }
    if (n == 0) break;
    if (!script_write_file(out, buf, static_cast<std::size_t>(n))) {
      // A write that returned 0 may leave errno at 0, which would read as success.
      error = errno ? static_cast<std::uint32_t>(errno) : EIO;
      break;
    }
  }
  ::close(fd_of(in));
  // A delayed write error can show at close(); an earlier error is kept in preference.
  if (::close(out) != 0 && !error) error = static_cast<std::uint32_t>(errno);
  if (error) ::unlink(local_path(to).c_str());  // no half copy is left behind
  return error;
}

// A path that does not fit in the buffer with its terminator gives an empty string.
std::string current_folder() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// The current folder belongs to the process, so this moves relative paths for every thread.
std::uint32_t change_folder(const char* path) {
  if (!path || !*path) return ENOENT;
  return ::chdir(local_path(path).c_str()) == 0 ? 0 : static_cast<std::uint32_t>(errno);
}

std::uint32_t make_folder(const char* path) {
  if (!path || !*path) return ENOENT;
  return ::mkdir(local_path(path).c_str(), 0777) == 0 ? 0 : static_cast<std::uint32_t>(errno);
}

// Wildcards count in the last path part only. The names come without their folder, in readdir()
// order, and include "." and ".." where the pattern matches them.
std::vector<std::string> find_entries(const char* pattern) {
  std::vector<std::string> names;
  if (!pattern || !*pattern) return names;
  std::string dir, name;
  split(local_path(pattern), dir, name);
  // Taken literally, "*.*" would demand a dot and miss a name such as "README".
  if (name == "*.*") name = "*";
  if (name.empty()) return names;
  each_entry(dir, [&](const char* entry) {
    if (matches(name.c_str(), entry)) names.emplace_back(entry);
  });
  return names;
}

int remove_plain_files(const char* dir) {
  if (!dir) return 0;
  std::string base = local_path(dir);
  if (base.empty()) base = ".";
  int removed = 0;
  each_entry(base, [&](const char* entry) {
    if (entry[0] == '.') return;  // hidden here, and the entries . and ..
    std::string path = base + "/" + entry;
    struct stat st;
    // lstat() sees a symbolic link as the link itself, so links stay.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
  });
  return removed;
}

std::uint32_t logical_drives() { return 0; }

std::uint32_t drive_type(const char*) { return 1; }

bool volume_serial(const char*, std::uint32_t&) { return false; }

std::string system_folder(SystemFolder) { return std::string(); }

}  // namespace platform
