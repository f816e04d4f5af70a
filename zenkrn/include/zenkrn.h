/* C interface of zenkrn.dll: timer tasks, archive bases, configuration, display, sound.
 * Every export uses the Windows calling convention on win32 (undecorated
 * names in the DLL) and the default one on posix. */
#ifndef ZENKRN_H
#define ZENKRN_H

#include <stdint.h>

#ifndef ZENCALL
#if defined(_WIN32)
#define ZENCALL __stdcall
#else
#define ZENCALL
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Timer tasks ----
 * Periodic callbacks, each run on the main thread (the thread that started
 * the kernel) while it dispatches its messages, one at a time. Results: 1
 * success, 2 kernel not initialised, 3 no task given, 10 failure (an
 * exception was caught, or the handle is not a live task). Call every
 * function from the main thread; callbacks may call any of them. */

/* A task handle; the record belongs to the kernel. */
typedef struct TTimerTask TTimerTask;
typedef void (ZENCALL *TTimerTaskProc)(int32_t user_value);

/* Creates the (empty) ring; a second call changes nothing. */
int32_t ZENCALL InitKernel(int32_t value);
/* Registers a task first called one interval (ms) from now; initialises and
 * starts the kernel when needed. Stores the handle in *task. */
int32_t ZENCALL AddTimerTask(int32_t user_value, uint32_t interval, TTimerTaskProc callback,
                             TTimerTask** task);
/* A task called once, at the end of the current pass, then freed. No handle. */
int32_t ZENCALL AddTimerTaskBeforeOnce(int32_t user_value, uint32_t interval, TTimerTaskProc callback);
/* Removes and frees the task and clears *task. */
int32_t ZENCALL RemoveTimerTask(TTimerTask** task);
int32_t ZENCALL SetTimerSpeed(TTimerTask* task, uint32_t interval);
/* 0 idle, 1 lowest, 2 lower, 3 normal, 4 higher, 5 highest, 6 time-critical (low byte). */
void ZENCALL SetTimerPriority(uint32_t priority);
/* The pause (ms) after each pass over the ring; returns ms. */
uint32_t ZENCALL SetSleepTime(uint32_t ms);
void ZENCALL RunKernel(void);
void ZENCALL PauseKernel(void);
void ZENCALL SuspendKernel(void);
void ZENCALL ResumeKernel(void);
/* Frees every task; handles held by callers become invalid. */
void ZENCALL DestroyKernel(void);

/* ---- Blend routines ----
 * Software mixing on locked surface memory in four pixel formats: 15 (5-5-5,
 * bit 15 written as 0), 16 (5-6-5), 24 (bytes B, G, R) and 32 (B, G, R and a
 * fourth byte that is never changed). level 0..63 is the weight, out of 64,
 * of the pixel already there; any other level changes nothing. Rows are
 * pitch bytes apart; the bytes after a row's last pixel are never touched. */

/* Tints width x height pixels towards colour (0x00BBGGRR). */
void ZENCALL BlendRect15(int32_t level, void* bits, int32_t width, int32_t height, int32_t pitch,
                         uint32_t colour);
void ZENCALL BlendRect16(int32_t level, void* bits, int32_t width, int32_t height, int32_t pitch,
                         uint32_t colour);
void ZENCALL BlendRect24(int32_t level, void* bits, int32_t width, int32_t height, int32_t pitch,
                         uint32_t colour);
void ZENCALL BlendRect32(int32_t level, void* bits, int32_t width, int32_t height, int32_t pitch,
                         uint32_t colour);

/* Mixes width x height source pixels into the destination. */
void ZENCALL BlendBlt15(int32_t level, void* dest, const void* source, int32_t width, int32_t height,
                        int32_t dest_pitch, int32_t source_pitch);
void ZENCALL BlendBlt16(int32_t level, void* dest, const void* source, int32_t width, int32_t height,
                        int32_t dest_pitch, int32_t source_pitch);
void ZENCALL BlendBlt24(int32_t level, void* dest, const void* source, int32_t width, int32_t height,
                        int32_t dest_pitch, int32_t source_pitch);
void ZENCALL BlendBlt32(int32_t level, void* dest, const void* source, int32_t width, int32_t height,
                        int32_t dest_pitch, int32_t source_pitch);

/* Mixes the rectangle (left, top, right, bottom) of the source surface into
 * the destination surface at (x, y) with level trunc((mode - 100) * 0.64),
 * locking ten rows at a time. */
void ZENCALL BlendSurface15(void* source, void* dest, int32_t x, int32_t y, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t mode);
void ZENCALL BlendSurface16(void* source, void* dest, int32_t x, int32_t y, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t mode);
void ZENCALL BlendSurface24(void* source, void* dest, int32_t x, int32_t y, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t mode);
void ZENCALL BlendSurface32(void* source, void* dest, int32_t x, int32_t y, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t mode);

/* ---- Archive bases ----
 * Result codes: 1 done or found (AddFile, AddIndexEntry: a new base was
 * created), 2 an entry was replaced, 3 an entry was added, 10 the source
 * could not be read, 12 the destination could not be written (ExtractFile),
 * 13 a failure while working (nothing was changed), 20 name not found or
 * deleted, 201 a base or item name is missing, empty or too long, 203 the
 * base is missing, invalid or cannot be cached, 302 not a valid base. */

/* <windows.h> maps these names to its own file functions; here they are
 * this library's exports. */
#undef DeleteFile
#undef CopyFile

#if defined(_WIN32) && defined(__i386__) && defined(__GNUC__)
/* The internal calling convention of EnumIndex's callback: the three
 * arguments in EAX, EDX and ECX. */
#define ZENREGCALL __attribute__((regparm(3)))
#else
#define ZENREGCALL
#endif

#pragma pack(push, 1)
/* The result of a lookup (13 bytes). */
typedef struct TBaseFileInfo {
  uint8_t where;    /* 255: in the base searched; 1..21: configured base; index base: the entry's kind */
  int32_t position; /* the entry's position */
  int32_t size;     /* the entry's size; <= 0 marks a deleted entry */
  int32_t slot;     /* offset-table index found, or of the last name before it (-1: none) */
} TBaseFileInfo;
#pragma pack(pop)

/* Streams cross the interface as the system's COM byte stream (IStream),
 * as the saved-code exports of zenprs take them: a host provides and
 * consumes one kind of stream. A host whose class library has a stream
 * class of its own wraps it in that library's IStream adapter (an OLE
 * stream adapter) to pass it in, and reads what it gets through the same
 * adapter's counterpart (an OLE stream over an IStream). Streams the kernel
 * hands out are read-only, count references and are freed by their last
 * Release. */
struct IStream;


/* OpenBase_PASFile's file variable: the leading fields of the host class
 * library's file record for an untyped file (its TFileRec), filled as its
 * Reset of a file open for input fills them, so that the host's own block
 * reads (BlockRead) work on it: the handle, the mode word 0xD7B1 (0xD7B0
 * once closed), the flags word and the record size 1. The rest of the
 * host's record (buffer fields, user data, name) is not touched. The handle
 * is pointer-sized, as the record's handle field is in a 64-bit host. */
#define ZEN_FILE_CLOSED 0xD7B0
#define ZEN_FILE_INPUT 0xD7B1
typedef struct ZenBaseFile {
  intptr_t handle;      /* OS file handle (a HANDLE on Windows); -1 when closed */
  uint16_t mode;        /* ZEN_FILE_INPUT while open, ZEN_FILE_CLOSED after */
  uint16_t flags;       /* 0 */
  uint32_t record_size; /* 1 */
} ZenBaseFile;

/* One input base of an index generation (8 bytes on win32). The list is
 * passed as a pointer to its first element; the 32-bit element count sits
 * in the 4 bytes right before it (the class library's dynamic array). */
typedef struct ZenIndexSource {
  const char* name; /* cleared by the kernel when the base is not valid */
  int32_t number;   /* kind byte of this base's entries in the new index */
} ZenIndexSource;

/* Generation callback: (position, question 0/1, message or NULL); the
 * answer, a Boolean, counts only for a question and only by its low byte:
 * non-zero aborts. */
typedef int32_t(ZENCALL* ZenGenerationCallback)(int32_t position, int32_t question, const char* message);
/* AddMultipleFiles' progress: the number of paths handled so far. */
typedef void(ZENCALL* ZenProgressProc)(int32_t handled);
/* EnumIndex's callback: (user value, plain upper-case name, size). */
typedef void(ZENREGCALL* ZenEnumIndexCallback)(void* user, const char* name, int32_t size);

int32_t ZENCALL IsZentrovistaBase(const char* file_name);
int32_t ZENCALL IsZentrovistaIndex(const char* file_name);
int32_t ZENCALL GetBaseID(const char* file_name, uint8_t* id);
int32_t ZENCALL SetBaseID(const char* file_name, uint8_t id);

/* Lookup with fallback over the configured bases; an empty base name means
 * configured base 1. 1 found, 20 deleted or not found. */
int32_t ZENCALL GetFile(const char* base, const char* name, TBaseFileInfo* info);
/* Adds (or replaces) the file source_path under its file name; with a
 * stream, the stream stands at a stored item's bytes and its 18-byte file
 * header is read from in front of them. */
int32_t ZENCALL AddFile(const char* base, const char* source_path, struct IStream* source);
int32_t ZENCALL AddIndexEntry(const char* base, const char* name, TBaseFileInfo entry);
/* paths[0..last]; 3 when the batch was written, 203 invalid base, 13 when
 * writing failed (the base is then unchanged and both counts are 0). */
int32_t ZENCALL AddMultipleFiles(const char* base, const char* const* paths, int32_t last,
                                 int32_t* replaced, int32_t* added, ZenProgressProc progress);
/* 1, the lookup's code, 203 no base to read from, 10 the base could not be
 * read, 12 the destination could not be written (an existing destination
 * is then left as it was), or the system's error code when setting the
 * attributes failed. */
int32_t ZENCALL ExtractFile(const char* base, const char* name, const char* destination);
/* 1 deleted; 20 also for an entry that is already deleted (left as it is). */
int32_t ZENCALL DeleteFile(const char* base, const char* name);
int32_t ZENCALL CopyFile(const char* source_base, const char* destination_base, const char* name);

/* *listing receives the address of the kernel's reference to the listing
 * stream: int32 N, then per entry a length byte, the upper-case name and
 * the int32 size. The kernel's reference is released by RemoveIndex or the
 * next GetIndex; a host that keeps the stream longer calls AddRef. */
int32_t ZENCALL GetIndex(const char* base, struct IStream* const** listing);
void ZENCALL RemoveIndex(void);
/* Live entries in offset-table order; count may be NULL. */
int32_t ZENCALL EnumIndex(const char* base, int32_t* count, ZenEnumIndexCallback callback, void* user);

/* Returns the number of entries in the valid input bases. */
int32_t ZENCALL SetupIndexBaseGeneration(void** context, ZenGenerationCallback callback, int32_t step,
                                         ZenIndexSource* sources, const char* output);
/* 0 written completely; 1 aborted (what was gathered is written) or failed.
 * Frees the context. */
int32_t ZENCALL DoIndexBaseGeneration(void* context);

/* 1 with the item's base open and positioned at the item, else 20. The
 * stream holds one reference, which CloseBase_PASStream releases. */
int32_t ZENCALL OpenBase_PASStream(const char* base, const char* name, struct IStream** stream,
                                   TBaseFileInfo* info);
void ZENCALL CloseBase_PASStream(struct IStream* stream);
int32_t ZENCALL OpenBase_DOSHandle(const char* base, const char* name, intptr_t* handle, TBaseFileInfo* info);
void ZENCALL CloseBase_DOSHandle(intptr_t handle);
int32_t ZENCALL OpenBase_PASFile(const char* base, const char* name, ZenBaseFile* file, TBaseFileInfo* info);
void ZENCALL CloseBase_PASFile(ZenBaseFile* file);

/* ---- Configuration and search paths ----
 * A book's INI file: section "ZENTROBasePaths" keys "0".."21" name the
 * configured bases, section "Paths" keys "0".."21" the folders FindPath
 * searches. */

/* 1 when a key of either section was found. NULL empties both lists. */
int32_t ZENCALL ReadINIFile(const char* file_name);
/* The kernel's copy of the last name given to ReadINIFile, or NULL. */
const char* ZENCALL GetINIFile(void);
/* Configured base 0..21 (low byte of number), or NULL. */
const char* ZENCALL GetBaseName(int32_t number);
/* buffer: room for a folder of up to 127 characters and its backslash,
 * file_name and the terminator. Non-zero when found. */
int32_t ZENCALL FindPath(const char* file_name, char* buffer);

#ifdef __cplusplus
}
#endif

#endif
