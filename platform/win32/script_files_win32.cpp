/*
 * Wraps Win32 file, folder, drive and registry calls in plain types. Open handles travel as
 * NativeHandle, with kNoHandle for a failed open, and the caller closes them with
 * script_close_file. The size, position and read functions report failure as -1, the copy and
 * folder changes return 0 or a Windows error code, and the lookups that return text or lists come
 * back empty.
 */
#include <windows.h>

#include "platform/script_files.h"

namespace platform {
namespace {

HANDLE to_handle(NativeHandle h) { return reinterpret_cast<HANDLE>(h); }

// CreateFileA reports failure as INVALID_HANDLE_VALUE, not null; mapping it here leaves callers a
// single value to test.
NativeHandle from_handle(HANDLE h) {
  return h == INVALID_HANDLE_VALUE ? kNoHandle : reinterpret_cast<NativeHandle>(h);
}

// Lets a child process started with handle inheritance use the opened file.
SECURITY_ATTRIBUTES inheritable() {
  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof sa;
  sa.bInheritHandle = TRUE;
  return sa;
}

bool is_dots(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace

// CREATE_ALWAYS empties a file that already exists. Others may open the file for reading and
// writing meanwhile.
NativeHandle script_create_file(const char* path) {
  if (!path || !*path) return kNoHandle;
  SECURITY_ATTRIBUTES sa = inheritable();
  return from_handle(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Sharing is for reading only, so the open fails while another handle has write access, including
// one from script_create_file.
NativeHandle script_open_file(const char* path) {
  if (!path || !*path) return kNoHandle;
  SECURITY_ATTRIBUTES sa = inheritable();
  return from_handle(
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, &sa, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool script_close_file(NativeHandle h) { return h != kNoHandle && CloseHandle(to_handle(h)) != 0; }

bool script_write_file(NativeHandle h, const void* data, std::size_t count) {
  const char* p = static_cast<const char*>(data);
  while (count > 0) {
    // WriteFile takes a 32-bit count, so large blocks go out in pieces of at most 1 GiB:
    // 0x50000000 bytes become 0x40000000 and then 0x10000000.
    DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD done = 0;
    // A write that succeeds but moves no bytes counts as failure; otherwise the loop would never
    // end. Earlier pieces stay written.
    if (!WriteFile(to_handle(h), p, chunk, &done, nullptr) || done == 0) return false;
    p += done;
    count -= done;
  }
  return true;
}

// Makes a single read of at most 1 GiB, so the result can be smaller than count; 0 means the end
// of the file and -1 an error.
std::int64_t script_read_file(NativeHandle h, void* buffer, std::size_t count) {
  DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
  DWORD done = 0;
  if (!ReadFile(to_handle(h), buffer, chunk, &done, nullptr)) return -1;
  return done;
}

std::int64_t script_file_size(NativeHandle h) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(to_handle(h), &size)) return -1;
  return size.QuadPart;
}

// Moving by zero from the current position reports the position without changing it.
std::int64_t script_file_position(NativeHandle h) {
  LARGE_INTEGER zero{}, at{};
  if (!SetFilePointerEx(to_handle(h), zero, &at, FILE_CURRENT)) return -1;
  return at.QuadPart;
}

// Opens for reading and writing although only the size is needed, so a file that exists but cannot
// be written, such as a read-only one, gives -1.
std::int64_t file_size_read_write(const char* path) {
  if (!path || !*path) return -1;
  HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER size;
  std::int64_t result = GetFileSizeEx(h, &size) ? size.QuadPart : -1;
  CloseHandle(h);
  return result;
}

std::uint32_t copy_file(const char* from, const char* to, bool fail_if_exists) {
  if (!from || !to) return ERROR_INVALID_PARAMETER;
  return CopyFileA(from, to, fail_if_exists ? TRUE : FALSE) ? 0 : GetLastError();
}

std::string current_folder() {
  char buf[MAX_PATH + 1];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  // When the buffer is too small the call returns the size it needs, not a length, so a value of
  // sizeof buf or more must not be used as one.
  return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

std::uint32_t change_folder(const char* path) {
  return path && SetCurrentDirectoryA(path) ? 0 : GetLastError();
}

std::uint32_t make_folder(const char* path) {
  return path && CreateDirectoryA(path, nullptr) ? 0 : GetLastError();
}

// Returns bare names without the folder part, unsorted and unfiltered: folders, "." and ".." are
// included when the pattern matches them.
std::vector<std::string> find_entries(const char* pattern) {
  std::vector<std::string> names;
  if (!pattern || !*pattern) return names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern, &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.emplace_back(fd.cFileName);
  while (FindNextFileA(h, &fd));
  FindClose(h);
  return names;
}

int remove_plain_files(const char* dir) {
  if (!dir) return 0;
  std::string base(*dir ? dir : ".");  // an empty name is the current folder, not the root
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((base + "\\*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  // One of these attributes is enough to keep an entry.
  const DWORD skip = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    // In a do-while loop, continue jumps to the condition, so the search still advances to the
    // next entry.
    if ((fd.dwFileAttributes & skip) || is_dots(fd.cFileName)) continue;
    // A file that cannot be deleted is left out of the count and does not stop the loop.
    if (DeleteFileA((base + "\\" + fd.cFileName).c_str())) ++removed;
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return removed;
}

// One bit for each drive, starting with A: at bit 0; A: and C: alone give 5.
std::uint32_t logical_drives() { return GetLogicalDrives(); }

std::uint32_t drive_type(const char* root) { return root ? GetDriveTypeA(root) : DRIVE_UNKNOWN; }

// Writes serial only on success.
bool volume_serial(const char* root, std::uint32_t& serial) {
  DWORD s = 0;
  if (!root || !GetVolumeInformationA(root, nullptr, 0, &s, nullptr, nullptr, nullptr, 0)) return false;
  serial = s;
  return true;
}

// The per-user folders share one key and differ only in the value name; ProgramFiles alone
// switches to the machine-wide root and its own key.
std::string system_folder(SystemFolder which) {
  HKEY root = HKEY_CURRENT_USER;
  const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  const char* value = nullptr;
  switch (which) {
    case SystemFolder::ProgramFiles:
      root = HKEY_LOCAL_MACHINE;
      key = "Software\\Microsoft\\Windows\\CurrentVersion";
      value = "ProgramFilesDir";
      break;
    case SystemFolder::Personal: value = "Personal"; break;
    case SystemFolder::Pictures: value = "My Pictures"; break;
    case SystemFolder::Desktop: value = "Desktop"; break;
    case SystemFolder::StartUp: value = "StartUp"; break;
    case SystemFolder::AppData: value = "AppData"; break;
  }
  HKEY k;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return std::string();
  char buf[1024];
  // One byte is held back because registry strings may be stored without a terminator; a full
  // 1023-byte value still leaves buf[1023] for the one added below.
  DWORD size = sizeof buf - 1, type = 0;
  std::string out;
  if (RegQueryValueExA(k, value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    buf[size < sizeof buf ? size : sizeof buf - 1] = 0;
    out = buf;
  }
  RegCloseKey(k);
  return out;
}

}  // namespace platform
