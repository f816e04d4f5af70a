// Files as the kernel's archive code needs them: positioned reads and
// writes, whole-file replacement by rename, the source file's date and
// attributes, and raw OS handles for callers that read items themselves.
// Dates are the system's day numbers: days since 30 December 1899, local
// time, the fraction being the time of day.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// An OS file handle as it crosses the C interface (a HANDLE on Windows, a
// descriptor on posix); kNoHandle when there is none.
using NativeHandle = std::intptr_t;
constexpr NativeHandle kNoHandle = -1;

struct FileStamp;

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Existing file, read-only; others may read and write it meanwhile.
  static File open_read(const char* path);
  // Existing file, read and write; others may read and write it meanwhile.
  static File open_read_write(const char* path);
  // New or truncated file, read and write, no sharing.
  static File create(const char* path);
  // A file that must not exist yet, read and write, no sharing.
  static File create_new(const char* path);
  // Existing file, read and write, for one writer: others may go on reading
  // it but nobody else may write it (or open it so) until it is closed.
  static File open_exclusive(const char* path);
  // The same for a file that must not exist yet.
  static File create_exclusive(const char* path);

  bool is_open() const { return handle_ != kNoHandle; }

  // Whole-buffer reads and writes at an absolute position; false on any
  // failure or short transfer.
  bool read_at(std::int64_t position, void* buffer, std::size_t count);
  bool write_at(std::int64_t position, const void* buffer, std::size_t count);
  // Reads what is there, up to count; -1 on failure.
  std::int64_t read_some_at(std::int64_t position, void* buffer, std::size_t count);

  std::int64_t size();  // -1 on failure
  bool stamp(FileStamp& out);  // date, attributes and size of the open file
  bool truncate(std::int64_t size);
  bool flush();  // down to the disk
  bool set_last_write(double day_time);
  bool seek(std::int64_t position);  // the handle's own file pointer
  void close();
  // Hands the handle over to the caller, who then closes it.
  NativeHandle release();

 private:
  explicit File(NativeHandle h) : handle_(h) {}
  NativeHandle handle_ = kNoHandle;
};

struct FileStamp {
  double last_write = 0;         // local date and time
  std::uint16_t attributes = 0;  // Windows attribute bits
  std::int64_t size = 0;
};

// A plain file (not a folder) exists at path.
bool file_exists(const char* path);
// Date, attributes and size of an existing plain file.
bool file_stamp(const char* path, FileStamp& out);
// Sets the Windows attribute bits; 0, or the system's error code.
std::uint32_t set_file_attributes(const char* path, std::uint16_t attributes);
// Replaces `to` by `from` in one step (both in the same folder); a crash
// leaves one or the other, never a mixture. `durable` also waits until the
// new name is on the disk.
bool replace_file(const char* from, const char* to, bool durable);
bool remove_file(const char* path);
// Removes every plain file in the folder of path_prefix whose name begins
// with the name part of path_prefix; files that cannot be removed stay.
void remove_files_with_prefix(const char* path_prefix);
// Makes names just created or removed in the folder of path durable.
void sync_folder_of(const char* path);

// Today's local date (no time part) and the current local date and time.
double today();

// Reads and closes a handle handed out by File::release.
std::int64_t native_read(NativeHandle h, void* buffer, std::size_t count);
void native_close(NativeHandle h);

// Process id, for names of temporary files.
std::uint32_t process_id();

}  // namespace platform
