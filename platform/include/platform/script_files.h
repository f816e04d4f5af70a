// Files, folders and drives as book scripts use them: files through the
// system's own handles (a HANDLE on Windows, a descriptor on posix), the
// current folder, wildcard listings, drives and volumes, and the folders
// the system keeps for programs and the user.
//
// Book scripts name files the Windows way; on posix a backslash separates
// folders too. Where posix has no such concept the answer is fixed and
// stated below.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

namespace platform {

// New or truncated file for reading and writing, shared for reading and
// writing, inheritable by child processes; kNoHandle on failure.
NativeHandle script_create_file(const char* path);
// Existing file for reading, shared for reading, inheritable; kNoHandle on
// failure.
NativeHandle script_open_file(const char* path);
bool script_close_file(NativeHandle h);
// The whole buffer at the handle's position; false on failure or a short write.
bool script_write_file(NativeHandle h, const void* data, std::size_t count);
// Up to count bytes at the handle's position: the number read (0 at the
// end), -1 on failure.
std::int64_t script_read_file(NativeHandle h, void* buffer, std::size_t count);
// -1 when it cannot be read.
std::int64_t script_file_size(NativeHandle h);
std::int64_t script_file_position(NativeHandle h);

// Size of an existing file opened for reading and writing; -1 when it
// cannot be opened that way.
std::int64_t file_size_read_write(const char* path);
// Copies a file: 0, or the system's error code. fail_if_exists refuses to
// overwrite.
std::uint32_t copy_file(const char* from, const char* to, bool fail_if_exists);

// The current folder (without a final separator unless it is a root), or
// empty when it cannot be read.
std::string current_folder();
// 0, or the system's error code.
std::uint32_t change_folder(const char* path);
std::uint32_t make_folder(const char* path);
// The names (no folder part) of every entry matching the wildcard pattern
// (* and ? in the last part), folders and the entries . and .. included.
std::vector<std::string> find_entries(const char* pattern);
// Plain files (not hidden, not system, not folders) in folder `dir` whose
// names match `*.*`; removes them and returns how many went.
int remove_plain_files(const char* dir);

// Bit i set: drive letter 'A' + i exists. posix: 0 (no drive letters).
std::uint32_t logical_drives();
// The system's drive type of a root such as "C:\" (0 unknown, 1 no root
// folder, 2 removable, 3 fixed, 4 remote, 5 CD, 6 RAM disk). posix: 1.
std::uint32_t drive_type(const char* root);
// The volume serial number of a root; false when it cannot be read.
// posix: false (no volume serials).
bool volume_serial(const char* root, std::uint32_t& serial);

// A folder the system keeps, from its registry: the local machine's
// program files folder, or one of the current user's shell folders
// ("Personal", "My Pictures", "Desktop", "StartUp", "AppData"); empty when
// the value is missing. posix: empty (no registry).
enum class SystemFolder { ProgramFiles, Personal, Pictures, Desktop, StartUp, AppData };
std::string system_folder(SystemFolder which);

}  // namespace platform
