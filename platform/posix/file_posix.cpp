// posix files behind the same interface; attributes map the owner's write
// permission to the read-only bit and report everything else as archive.
// Books name files the Windows way, so a backslash separates folders here
// too.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/daytime.h"
#include "platform/file.h"

namespace platform {
namespace {

constexpr std::uint16_t kReadOnly = 0x01;
constexpr std::uint16_t kArchive = 0x20;

int fd_of(NativeHandle h) { return static_cast<int>(h); }

// A null path becomes an empty one, which the system calls refuse with ENOENT.
std::string local_path(const char* path) {
  std::string p(path ? path : "");
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// Opens a regular file or returns kNoHandle. The mode matters only with O_CREAT and is narrowed by
// the umask. O_CLOEXEC keeps the descriptor from leaking into programs this process executes.
NativeHandle open_fd(const char* path, int flags, mode_t mode = 0) {
  if (!path || !*path) return kNoHandle;
  int fd;
  do {
    fd = ::open(local_path(path).c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kNoHandle;
  // O_CREAT | O_EXCL made a new plain file: nothing else can be there.
  if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) return fd;
  // open() also succeeds on folders (read-only) and devices; those are closed again so that
  // callers hold regular files only.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kNoHandle;
  }
  return fd;
}

// Gives the local calendar time. struct tm counts years from 1900 and months from 0, hence the two
// additions.
double day_number_of(time_t t) {
  struct tm tm;
  if (!localtime_r(&t, &tm)) return 0;
  CivilTime c;
  c.year = tm.tm_year + 1900;
  c.month = tm.tm_mon + 1;
  c.day = tm.tm_mday;
  c.hour = tm.tm_hour;
  c.minute = tm.tm_min;
  c.second = tm.tm_sec;
  return to_day_number(c);
}

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  // Years are counted from March so that the leap day comes last. 1970-01-01 becomes year 1969
  // with era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Local time to a time_t. mktime would do, but it looks at the zone file
// again on every call (one extraction each); localtime_r does not.
bool local_to_time(const CivilTime& c, time_t& out) {
  // The local fields read as if they were UTC; the loop then subtracts the zone's offset from this
  // value.
  const std::int64_t as_utc = days_from_civil(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60 +
                              c.second;
  // The offset at the UTC reading, then the offset at the first guess:
  // right on both sides of a change to or from summer time.
  time_t t = static_cast<time_t>(as_utc);
  // Example: a zone goes from UTC-5 to UTC-4 at 07:00 UTC, and the local time is 03:30 that day.
  // The offset at 03:30 UTC is -5 h, so the first guess is 08:30 UTC; there it is -4 h, which
  // gives the correct 07:30 UTC.
  for (int i = 0; i < 2; ++i) {
    struct tm tm;
    if (!localtime_r(&t, &tm)) return false;
    t = static_cast<time_t>(as_utc - tm.tm_gmtoff);
  }
  out = t;
  return true;
}

}  // namespace

File::~File() { close(); }
// The source gives up its handle, so the descriptor keeps a single owner and is closed once.
File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = kNoHandle; }
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

File File::open_read(const char* path) { return File(open_fd(path, O_RDONLY)); }
File File::open_read_write(const char* path) { return File(open_fd(path, O_RDWR)); }
File File::create(const char* path) { return File(open_fd(path, O_RDWR | O_CREAT | O_TRUNC, 0666)); }
File File::create_new(const char* path) { return File(open_fd(path, O_RDWR | O_CREAT | O_EXCL, 0666)); }

namespace {
// Writers of this library take an advisory lock; readers take none.
NativeHandle locked(NativeHandle h) {
  // LOCK_NB makes a lock held through another open of the file fail at once instead of waiting.
  // The lock belongs to the open file, so closing the descriptor gives it up.
  if (h != kNoHandle && ::flock(fd_of(h), LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_of(h));
    return kNoHandle;
  }
  return h;
}
}  // namespace

File File::open_exclusive(const char* path) { return File(locked(open_fd(path, O_RDWR))); }
File File::create_exclusive(const char* path) { return File(locked(open_fd(path, O_RDWR | O_CREAT | O_EXCL, 0666))); }

// Reads with pread, which leaves the handle's own position alone, and loops over short reads.
// Fewer than count bytes come back only at the end of the file: 100 bytes asked at 950 of a
// 1000-byte file give 50. An error gives -1 even after some bytes were read.
std::int64_t File::read_some_at(std::int64_t position, void* buffer, std::size_t count) {
  if (!is_open() || position < 0) return -1;
  std::size_t done = 0;
  auto* p = static_cast<unsigned char*>(buffer);
  while (done < count) {
    ssize_t n = ::pread(fd_of(handle_), p + done, count - done, static_cast<off_t>(position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

bool File::read_at(std::int64_t position, void* buffer, std::size_t count) {
  return read_some_at(position, buffer, count) == static_cast<std::int64_t>(count);
}

// On false a first part of the data may already be in the file.
bool File::write_at(std::int64_t position, const void* buffer, std::size_t count) {
  if (!is_open() || position < 0) return false;
  std::size_t done = 0;
  auto* p = static_cast<const unsigned char*>(buffer);
  while (done < count) {
    ssize_t n = ::pwrite(fd_of(handle_), p + done, count - done, static_cast<off_t>(position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // No progress counts as failure, since trying again could loop forever.
    if (n == 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::int64_t File::size() {
  struct stat st;
  if (!is_open() || ::fstat(fd_of(handle_), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool File::stamp(FileStamp& out) {
  struct stat st;
  if (!is_open() || ::fstat(fd_of(handle_), &st) != 0) return false;
  out.last_write = day_number_of(st.st_mtime);
  // Only the owner's write bit counts: mode 0644 gives 0x20 and 0444 gives 0x21.
  out.attributes = static_cast<std::uint16_t>(kArchive | ((st.st_mode & S_IWUSR) ? 0 : kReadOnly));
  out.size = static_cast<std::int64_t>(st.st_size);
  return true;
}

// Also lengthens: a size beyond the end adds zero bytes. The handle's position does not move.
bool File::truncate(std::int64_t size) {
  return is_open() && size >= 0 && ::ftruncate(fd_of(handle_), static_cast<off_t>(size)) == 0;
}

bool File::flush() { return is_open() && ::fsync(fd_of(handle_)) == 0; }

bool File::set_last_write(double day_time) {
  CivilTime c;
  time_t t;
  if (!is_open() || !from_day_number(day_time, c) || !local_to_time(c, t)) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  // The first entry is the access time; UTIME_OMIT leaves it as it is.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = t;
  times[1].tv_nsec = 0;
  return ::futimens(fd_of(handle_), times) == 0;
}

bool File::seek(std::int64_t position) {
  return is_open() && position >= 0 &&
         ::lseek(fd_of(handle_), static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
}

void File::close() {
  if (is_open()) ::close(fd_of(handle_));
  // Forgetting the handle makes a second close() do nothing; by then the same number could belong
  // to another open file.
  handle_ = kNoHandle;
}

// The caller takes over the descriptor and must close it, for instance with native_close.
NativeHandle File::release() {
  NativeHandle h = handle_;
  handle_ = kNoHandle;
  return h;
}

bool file_exists(const char* path) {
  struct stat st;
  return path && *path && ::stat(local_path(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool file_stamp(const char* path, FileStamp& out) {
  struct stat st;
  if (!path || !*path || ::stat(local_path(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out.last_write = day_number_of(st.st_mtime);
  out.attributes = static_cast<std::uint16_t>(kArchive | ((st.st_mode & S_IWUSR) ? 0 : kReadOnly));
  out.size = static_cast<std::int64_t>(st.st_size);
  return true;
}

std::uint32_t set_file_attributes(const char* path, std::uint16_t attributes) {
  struct stat st;
  if (!path || ::stat(local_path(path).c_str(), &st) != 0) return static_cast<std::uint32_t>(errno ? errno : ENOENT);
  mode_t mode = st.st_mode & 07777;
  if (attributes & kReadOnly) {
    // Read-only removes the write permission of everyone, but clearing it gives it back to the
    // owner alone: 0664 becomes 0444 and then 0644.
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else {
    mode |= S_IWUSR;
  }
  // An unchanged mode skips chmod, which would fail for a file of another owner even though
  // nothing needs doing.
  if (mode != (st.st_mode & 07777) && ::chmod(local_path(path).c_str(), mode) != 0)
    return static_cast<std::uint32_t>(errno);
  return 0;
}

bool replace_file(const char* from, const char* to, bool durable) {
  // rename replaces an existing target in one step, so other processes see either the old file or
  // the new one. It fails when the two names are on different file systems.
  if (!from || !to || ::rename(local_path(from).c_str(), local_path(to).c_str()) != 0) return false;
  if (!durable) return true;
  // Make the rename itself durable: sync the folder that holds both names.
  std::string dir = local_path(to);
  std::size_t slash = dir.find_last_of('/');
  dir = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : dir.substr(0, slash));
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return true;
}

bool remove_file(const char* path) { return path && ::unlink(local_path(path).c_str()) == 0; }

namespace {
std::string folder_of(const std::string& p) {
  const std::size_t slash = p.find_last_of('/');
  // "a.txt" gives ".", "/a.txt" gives "/" and "b/a.txt" gives "b".
  return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : p.substr(0, slash));
}
}  // namespace

void remove_files_with_prefix(const char* path_prefix) {
  if (!path_prefix || !*path_prefix) return;
  const std::string p = local_path(path_prefix);
  const std::string folder = folder_of(p);
  const std::size_t slash = p.find_last_of('/');
  const std::string start = slash == std::string::npos ? p : p.substr(slash + 1);
  // A prefix that ends in a separator has no name part and would match every file in the folder,
  // so nothing is removed.
  if (start.empty()) return;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    if (std::strncmp(e->d_name, start.c_str(), start.size()) != 0) continue;
    const std::string full = folder + "/" + e->d_name;
    struct stat st;
    // lstat looks at the entry itself, so symbolic links are left alone, as are folders.
    if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(full.c_str());
  }
  ::closedir(d);
}

// Syncing a file covers its contents; a name that was just created, renamed or removed needs its
// folder synced as well.
void sync_folder_of(const char* path) {
  if (!path) return;
  int fd = ::open(folder_of(local_path(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

double today() {
  time_t now = ::time(nullptr);
  struct tm tm;
  if (!localtime_r(&now, &tm)) return 0;
  CivilTime c;
  c.year = tm.tm_year + 1900;
  c.month = tm.tm_mon + 1;
  c.day = tm.tm_mday;
  return to_day_number(c);
}

// One read at the handle's own position, which moves on, unlike File::read_at. A short count is
// passed on as it is, and 0 means the end.
std::int64_t native_read(NativeHandle h, void* buffer, std::size_t count) {
  if (h == kNoHandle) return -1;
  ssize_t n;
  do {
    n = ::read(fd_of(h), buffer, count);
  } while (n < 0 && errno == EINTR);
  return n;
}

void native_close(NativeHandle h) {
  if (h != kNoHandle) ::close(fd_of(h));
}

std::uint32_t process_id() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace platform
