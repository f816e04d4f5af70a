/*
 * Implements file access on Win32 handles. A File owns one handle, obtained through open_handle,
 * and closes it on destruction unless it was moved from or released. Reads and writes take an
 * absolute position and move the handle's file pointer first, so threads sharing a File must take
 * turns. The free functions work on paths or raw handles, and times cross the interface as local
 * day numbers.
 */
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/daytime.h"
#include "platform/file.h"

namespace platform {
namespace {

HANDLE h_of(NativeHandle h) { return reinterpret_cast<HANDLE>(h); }

NativeHandle open_handle(const char* path, DWORD access, DWORD share, DWORD disposition) {
  if (!path || !*path) return kNoHandle;
  HANDLE h = CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kNoHandle;
  // A path can also name a device or a pipe, such as CON; those are closed again and reported as
  // not opened.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return kNoHandle;
  }
  return reinterpret_cast<NativeHandle>(h);
}

bool set_position(HANDLE h, std::int64_t position) {
  LARGE_INTEGER to;
  to.QuadPart = position;
  return SetFilePointerEx(h, to, nullptr, FILE_BEGIN) != 0;
}

// Converts UTC to local time and drops the milliseconds; 0 stands for a failed conversion.
// File::set_last_write makes the reverse trip.
double day_number_of(const FILETIME& utc) {
  FILETIME local;
  SYSTEMTIME st;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return 0;
  CivilTime c;
  c.year = st.wYear;
  c.month = st.wMonth;
  c.day = st.wDay;
  c.hour = st.wHour;
  c.minute = st.wMinute;
  c.second = st.wSecond;
  return to_day_number(c);
}

}  // namespace

File::~File() { close(); }
// The source is emptied so that its destructor does not close the handle now owned here.
File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = kNoHandle; }
File& File::operator=(File&& other) noexcept {
  // Without this check, self-assignment would close the handle and then keep nothing.
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

File File::open_read(const char* path) {
  // Sharing read and write lets others keep the file open for writing meanwhile.
  return File(open_handle(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
}
File File::open_read_write(const char* path) {
  return File(open_handle(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          OPEN_EXISTING));
}
File File::create(const char* path) {
  // No sharing: other opens fail until this closes. CREATE_ALWAYS empties an existing file, while
  // CREATE_NEW below fails on one.
  return File(open_handle(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS));
}
File File::create_new(const char* path) {
  return File(open_handle(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW));
}

File File::open_exclusive(const char* path) {
  // Others may still open the file for reading, but not for writing.
  return File(open_handle(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING));
}
File File::create_exclusive(const char* path) {
  return File(open_handle(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW));
}

// Returns the bytes read, fewer than count at the end of the file, or -1 on an error even if
// earlier chunks succeeded.
std::int64_t File::read_some_at(std::int64_t position, void* buffer, std::size_t count) {
  if (!is_open() || position < 0 || !set_position(h_of(handle_), position)) return -1;
  std::size_t done = 0;
  auto* p = static_cast<unsigned char*>(buffer);
  while (done < count) {
    // ReadFile takes a 32-bit count, so large requests go in pieces of 256 MiB: 600 MiB is read as
    // 256, 256 and 88.
    DWORD chunk = count - done > 0x10000000 ? 0x10000000 : static_cast<DWORD>(count - done);
    DWORD got = 0;
    if (!ReadFile(h_of(handle_), p + done, chunk, &got, nullptr)) return -1;
    // A successful read of zero bytes marks the end of the file.
    if (got == 0) break;
    done += got;
  }
  return static_cast<std::int64_t>(done);
}

bool File::read_at(std::int64_t position, void* buffer, std::size_t count) {
  // A short read counts as failure, though the buffer may already be partly filled.
  return read_some_at(position, buffer, count) == static_cast<std::int64_t>(count);
}

bool File::write_at(std::int64_t position, const void* buffer, std::size_t count) {
  if (!is_open() || position < 0 || !set_position(h_of(handle_), position)) return false;
  std::size_t done = 0;
  auto* p = static_cast<const unsigned char*>(buffer);
  while (done < count) {
    DWORD chunk = count - done > 0x10000000 ? 0x10000000 : static_cast<DWORD>(count - done);
    DWORD put = 0;
    // Zero bytes written is a failure too, or the loop could spin forever. Earlier chunks stay in
    // the file.
    if (!WriteFile(h_of(handle_), p + done, chunk, &put, nullptr) || put == 0) return false;
    done += put;
  }
  return true;
}

std::int64_t File::size() {
  LARGE_INTEGER s;
  if (!is_open() || !GetFileSizeEx(h_of(handle_), &s)) return -1;
  return s.QuadPart;
}

bool File::stamp(FileStamp& out) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!is_open() || !GetFileInformationByHandle(h_of(handle_), &info)) return false;
  out.last_write = day_number_of(info.ftLastWriteTime);
  out.attributes = static_cast<std::uint16_t>(info.dwFileAttributes & 0xFFFF);
  // Joins the two halves: high 1 and low 5 give 4294967301. Widening before the shift keeps the
  // high half.
  out.size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return true;
}

bool File::truncate(std::int64_t size) {
  // SetEndOfFile cuts or extends at the file pointer, so the pointer is moved first and stays at
  // the new end.
  return is_open() && size >= 0 && set_position(h_of(handle_), size) && SetEndOfFile(h_of(handle_));
}

bool File::flush() { return is_open() && FlushFileBuffers(h_of(handle_)); }

bool File::set_last_write(double day_time) {
  CivilTime c;
  // A day number that cannot be turned into a date is refused before the file is touched.
  if (!is_open() || !from_day_number(day_time, c)) return false;
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(c.year);
  st.wMonth = static_cast<WORD>(c.month);
  st.wDay = static_cast<WORD>(c.day);
  st.wHour = static_cast<WORD>(c.hour);
  st.wMinute = static_cast<WORD>(c.minute);
  st.wSecond = static_cast<WORD>(c.second);
  FILETIME local, utc;
  if (!SystemTimeToFileTime(&st, &local) || !LocalFileTimeToFileTime(&local, &utc)) return false;
  // The two nulls leave the creation and access times as they are.
  return SetFileTime(h_of(handle_), nullptr, nullptr, &utc) != 0;
}

bool File::seek(std::int64_t position) { return is_open() && position >= 0 && set_position(h_of(handle_), position); }

void File::close() {
  if (is_open()) CloseHandle(h_of(handle_));
  // Resetting the handle makes a second close, or the destructor after it, do nothing.
  handle_ = kNoHandle;
}

// Passes ownership to the caller, who must close the handle, for instance with native_close.
NativeHandle File::release() {
  NativeHandle h = handle_;
  handle_ = kNoHandle;
  return h;
}

bool file_exists(const char* path) {
  if (!path || !*path) return false;
  DWORD a = GetFileAttributesA(path);
  // A directory of that name counts as no file.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool file_stamp(const char* path, FileStamp& out) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Queries by path without opening a File; directories are refused.
  if (!path || !*path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  out.last_write = day_number_of(data.ftLastWriteTime);
  out.attributes = static_cast<std::uint16_t>(data.dwFileAttributes & 0xFFFF);
  out.size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

std::uint32_t set_file_attributes(const char* path, std::uint16_t attributes) {
  // Only the bits a plain file can carry; none of them means "normal".
  DWORD a = attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  // Windows expresses "no attributes" as this flag. For example, 0x10, the directory bit, is
  // masked to 0 and becomes NORMAL.
  if (a == 0) a = FILE_ATTRIBUTE_NORMAL;
  // The fallback keeps a failure from returning 0, which means success.
  if (!path || !SetFileAttributesA(path, a)) return GetLastError() ? GetLastError() : ERROR_INVALID_PARAMETER;
  return 0;
}

bool replace_file(const char* from, const char* to, bool durable) {
  if (!from || !to) return false;
  // Write-through holds the call until the move has reached the disk. Copying is not allowed, so a
  // move to another volume fails.
  DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
  return MoveFileExA(from, to, flags) != 0;
}

bool remove_file(const char* path) { return path && DeleteFileA(path); }

void remove_files_with_prefix(const char* path_prefix) {
  if (!path_prefix || !*path_prefix) return;
  std::string prefix(path_prefix);
  const std::size_t cut = prefix.find_last_of("\\/:");
  const std::string folder = cut == std::string::npos ? std::string() : prefix.substr(0, cut + 1);
  // A prefix that ends at a separator names a whole folder; stopping here keeps its files from all
  // being deleted.
  if (folder.size() == prefix.size()) return;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((prefix + "*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    // The pattern also matches short 8.3 names; the long name must begin so.
    const std::string name = found.cFileName;
    // In a do-while loop, continue still evaluates the condition, so the search moves on to the
    // next file.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // Length of the name part: for "C:\tmp\ab" it is 9 - 7 = 2, so "AB1.tmp" is deleted and "xab"
    // is kept.
    const std::size_t start = prefix.size() - folder.size();
    if (name.size() < start || _strnicmp(name.c_str(), prefix.c_str() + folder.size(), start) != 0) continue;
    DeleteFileA((folder + name).c_str());
  } while (FindNextFileA(h, &found));
  FindClose(h);
}

// Names are durable once the file system says so; nothing to wait for.
void sync_folder_of(const char*) {}

// Sets only the date fields from the local clock; the time fields keep their CivilTime defaults.
double today() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  CivilTime c;
  c.year = st.wYear;
  c.month = st.wMonth;
  c.day = st.wDay;
  return to_day_number(c);
}

// One read at the handle's current position, so it may return fewer bytes than asked, unlike
// read_some_at, which loops.
std::int64_t native_read(NativeHandle h, void* buffer, std::size_t count) {
  DWORD got = 0;
  if (h == kNoHandle || !ReadFile(h_of(h), buffer, static_cast<DWORD>(count), &got, nullptr)) return -1;
  return got;
}

void native_close(NativeHandle h) {
  if (h != kNoHandle) CloseHandle(h_of(h));
}

std::uint32_t process_id() { return GetCurrentProcessId(); }

}  // namespace platform
