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

/* ---- Interpreter link ----
 * Script runs passed on to an interpreter library loaded at run time
 * (normally zenprs.dll, which exports procedures of these names). The values
 * are the interpreter's own handles and flags, passed on untouched; they are
 * 32-bit in the shipped library and pointer-sized wherever pointers are
 * wider. The DLL exports the three forwarders as "Interpret",
 * "IsInterPretting" and "ChangeCodeOwner"; their C names here carry a
 * "Kernel" prefix so that one program can link both libraries. */

/* Loads the library (system search order) and binds the execute procedure by
 * the given name, then "IsInterPretting" and "ChangeCodeOwner". 1 all bound;
 * 0 the library cannot be loaded (the previous link stays); 103 a procedure
 * is missing (the library stays loaded, the procedures found before it stay
 * bound, the others are unbound). */
int32_t ZENCALL LinkToInterPretter(const char* file_name, const char* execute_name);
/* Each calls the bound procedure and returns its result; unbound: a system
 * beep and 0. */
int32_t ZENCALL KernelInterpret(intptr_t value);
uint8_t ZENCALL KernelIsInterPretting(intptr_t value);
uint8_t ZENCALL KernelChangeCodeOwner(intptr_t code, intptr_t owner, intptr_t old_owner);
/* Frees the library and forgets the procedures; while a forwarded call is
 * still running (an unlink from inside a script), the library is freed when
 * it returns. */
void ZENCALL UnLink(void);

/* ---- Sound ----
 * The process's one DirectSound object (IDirectSound*), lent to every user.
 * Results are DirectSound's own (0 success). Main thread only. */

/* Counts a user; the first creates the object on the default device, sets
 * the cooperative level and the speaker configuration and, unless the level
 * is 1 (normal), the primary format 2 x 22050 x 16. Always stores the shared
 * object (or NULL) in *object; the pointer is borrowed: do not use it after
 * the matching DSUnInit. Every DSInit needs a DSUnInit, even a failed one. */
int32_t ZENCALL DSInit(void* window, uint32_t level, uint32_t speaker_config, void** object);
/* Sets the primary buffer's PCM format (low 16 bits of channels). 0 when
 * done or already so; 0x887800AA without an object. */
int32_t ZENCALL DSSetFormat(uint32_t channels, uint32_t samples_per_second, uint32_t bits_per_sample);
/* Drops a user; the last releases the kernel's reference to the object (a
 * user that took a reference of its own keeps it) and forgets the format. */
void ZENCALL DSUnInit(void);

/* ---- Display ----
 * A display is one stage drawn through DirectDraw: a primary surface (the
 * screen, clipped to the host's window), one back surface on which frames
 * are composed, two clippers and, on 8-bit screens, a palette. Results are
 * DirectDraw codes (0 success, negative failures); 10 means the display or
 * a surface it needs is missing, 12 that it has no DirectDraw object.
 * Colours are 0x00BBGGRR. Call everything from the host's main thread. */

typedef struct TZenRect {
  int32_t left, top, right, bottom; /* right and bottom exclusive */
} TZenRect;

typedef struct TZenPoint {
  int32_t x, y;
} TZenPoint;

/* Nine fields of 32 bits in the 32-bit build; the window is pointer-sized. */
typedef struct TDisplayConfig {
  int32_t mode;           /* 0 windowed, 1 full screen */
  int32_t stage_x;        /* stage offset inside the window */
  int32_t stage_y;
  int32_t width;          /* back surface (and full-screen mode) size */
  int32_t height;
  int32_t bits_per_pixel; /* full-screen mode depth */
  void* window;           /* the host's HWND */
  int32_t reserved;       /* kept and compared, not otherwise read */
  int32_t back_buffers;   /* must be 1; any other value creates no surfaces */
} TDisplayConfig;

typedef struct TBitmapEntry TBitmapEntry;

/* The display record; the interface fields hold IDirectDraw2,
 * IDirectDrawSurface2, IDirectDrawClipper and IDirectDrawPalette pointers. */
typedef struct TZenDDraw {
  int32_t bits_per_pixel;       /* of the primary surface */
  int32_t pixel_format;         /* 15 (5-5-5), 16 (5-6-5), 24, 32; 0 otherwise */
  TBitmapEntry* palette_source; /* entry whose palette is in the display palette */
  uint8_t initialised;
  void* direct_draw;
  void* primary;
  void* back;
  void* primary_clipper;
  void* back_clipper;
  void* palette;
  TDisplayConfig config;
  TZenRect clip;                /* the back surface's clip rectangle */
  uint8_t scale;                /* 1: the stage is stretched to the window */
  char* name;                   /* owned: the archive base of the bitmaps */
  int32_t last_present_result;
  TBitmapEntry* bitmaps;        /* head of the bitmap and surface entries */
  uint8_t copy;                 /* 1: shares another display's interfaces */
} TZenDDraw;

/* The first three fields of the display. */
typedef struct TPrimaryInfo {
  int32_t bits_per_pixel;
  int32_t pixel_format;
  TBitmapEntry* palette_source;
} TPrimaryInfo;

/* The layout of DirectDraw's DDSURFACEDESC (108 bytes in the 32-bit build). */
typedef struct TZenSurfaceDesc {
  uint32_t size; /* set to the record's size by the kernel */
  uint32_t flags;
  uint32_t height;
  uint32_t width;
  int32_t pitch;
  uint32_t back_buffer_count;
  uint32_t refresh_rate;
  uint32_t alpha_bit_depth;
  uint32_t reserved;
  void* surface; /* the first byte of the locked rectangle */
  uint32_t colour_keys[8];
  uint32_t pixel_format[8];
  uint32_t caps;
} TZenSurfaceDesc;

/* DDInit and DDResize: *display is created, changed or (on a failure that
 * leaves nothing usable) destroyed and emptied. name is the archive base
 * that holds the display's bitmaps. */
int32_t ZENCALL DDInit(TZenDDraw** display, const TDisplayConfig* config, const char* name);
int32_t ZENCALL DDResize(TZenDDraw** display, const TDisplayConfig* config, const char* name);
/* Bitmap entries must be removed before; the pointer becomes NULL. */
void ZENCALL DDDestroy(TZenDDraw** display);
/* A display sharing source's DirectDraw object, primary, primary clipper
 * and palette, without back surface until DDResize; source must outlive it. */
int32_t ZENCALL CopyZenDDraw(TZenDDraw* source, TZenDDraw** copy);
int32_t ZENCALL SetDisplayMode(int32_t width, int32_t height, int32_t bits_per_pixel);
int32_t ZENCALL GetClipListBackSurface(TZenDDraw* display, TZenRect* rect);
/* Clamps *rect to the back surface, stores it and writes it back. */
int32_t ZENCALL SetClipListBackSurface(TZenDDraw* display, TZenRect* rect);
int32_t ZENCALL SetClipListBackSurfaceToWhole(TZenDDraw* display);
int32_t ZENCALL DDGetDCPrim(TZenDDraw* display, void** dc);
int32_t ZENCALL DDReleaseDCPrim(TZenDDraw* display, void* dc);
int32_t ZENCALL DDGetDCBack(TZenDDraw* display, void** dc, int32_t unused);
int32_t ZENCALL DDReleaseDCBack(TZenDDraw* display, void* dc, int32_t unused);
/* which: 2 the back surface, 4 the primary, otherwise a TBitmapEntry*.
 * Locks rect (waiting while busy); info may be NULL. */
int32_t ZENCALL DDGetSurfacePointer(TZenDDraw* display, void* which, TZenRect rect, TZenSurfaceDesc* desc,
                                    TPrimaryInfo* info);
int32_t ZENCALL DDReleaseSurfacePointer(TZenDDraw* display, void* which, TZenSurfaceDesc desc);
/* The interfaces themselves; no reference is added for the caller. */
void* ZENCALL DDGetDirectDrawPointer(TZenDDraw* display);
void* ZENCALL DDGetPrimarySurfacePointer(TZenDDraw* display);
void* ZENCALL DDGetBackSurfacePointer(TZenDDraw* display);
int32_t ZENCALL DDGetPrimaryInfo(TZenDDraw* display, TPrimaryInfo* info);
int32_t ZENCALL SetDoScale(TZenDDraw* display, int32_t flag);
/* *previous receives the old stage offset; dx, dy are added to it. */
void ZENCALL DDAddStageOffset(TZenPoint* previous, TZenDDraw* display, int32_t dx, int32_t dy);
/* Library-wide switches (low byte): video memory for off-screen surfaces
 * (forcing also allows it, and allowing cannot be withdrawn while forced);
 * full-screen back copy. */
void ZENCALL AllowVideoSurfaces(int32_t flag);
void ZENCALL ForceVideoSurfaces(int32_t flag);
void ZENCALL UseFullScreenBlt(int32_t flag);

/* ---- Bitmap and surface store ----
 * Off-screen surfaces owned by a display in reference-counted entries;
 * bitmaps loaded from the display's archive base are shared by lower-case
 * name and size. Results: 0 success, 10 missing display or entry (or a
 * failure inside), 12 no DirectDraw object, else DirectDraw codes. */

/* How a bitmap is loaded (in/out); twelve 32-bit fields in the 32-bit
 * build, the two handles are pointer-sized. */
typedef struct TBitmapLoadParams {
  void* bitmap;           /* out: device-dependent bitmap (HBITMAP) */
  void* palette;          /* in: palette to reduce to (bits 2..8); out: the picture's (HPALETTE) */
  int32_t source_x;       /* cut-out origin (0, 0: no cut-out) */
  int32_t source_y;
  int32_t width;          /* in: requested, 0 natural; out: loaded */
  int32_t height;
  int32_t bits_per_pixel; /* depth to load with */
  int32_t information;    /* out: from the loader (5: built-in loader) */
  int32_t dithering;
  int32_t resize_method;  /* 0 resize, 1 resample, -1 none */
  int32_t flags;          /* bit 0 keep aspect, bit 1 never enlarge */
  int32_t reserved;
} TBitmapLoadParams;

/* What LoadBitmapToSurface is asked for (in/out width and height). */
typedef struct TBitmapRequest {
  int32_t source_x, source_y, width, height, resize_method, flags;
} TBitmapRequest;

/* Copies the bitmap into a new entry; keeps the caller's handles unless the
 * entry had to hold them itself (then *bitmap and *palette become NULL). */
int32_t ZENCALL DDAddBitmap(TZenDDraw* display, const char* key, const char* base, void** bitmap, void** palette,
                            TBitmapEntry** entry, TBitmapLoadParams params);
/* Wraps a surface (IDirectDrawSurface2) the caller made; palette may be NULL. */
int32_t ZENCALL DDAddSurface(TZenDDraw* display, void* surface, void* palette, TBitmapEntry** entry);
/* Wraps the back surface in an entry that is not in the display's list. */
int32_t ZENCALL DDAddSurfaceFromBackBuffer(TZenDDraw* display, TBitmapEntry** entry);
int32_t ZENCALL DDRemoveSurfaceFromBackBuffer(TZenDDraw* display, TBitmapEntry** entry);
/* Drops one reference; the last frees the entry and empties *entry. */
int32_t ZENCALL DDRemoveBitmap(TZenDDraw* display, TBitmapEntry** entry);
int32_t ZENCALL DDGetBitmapSize(TBitmapEntry* entry, int32_t* width, int32_t* height);
int32_t ZENCALL DDGetDCSurface(TZenDDraw* display, void** dc, TBitmapEntry* entry);
int32_t ZENCALL DDReleaseDCSurface(TZenDDraw* display, void* dc, TBitmapEntry* entry);
/* 0, 2 when the entry has no palette, 10 without display. */
int32_t ZENCALL DDAttachPal(TZenDDraw* display, TBitmapEntry* entry);
/* Loads file_name from the display's base: 1 an entry was shared, 2 a new
 * entry was loaded, 3 the display has no base name, else the loader's or
 * DDAddBitmap's code. */
int32_t ZENCALL LoadBitmapToSurface(TZenDDraw* display, TBitmapEntry** entry, const char* file_name,
                                    TBitmapRequest* request);
/* A snapshot of that rectangle of the back surface as a new entry. */
int32_t ZENCALL FillSurfaceWithBackbuffer(TZenDDraw* display, TBitmapEntry** entry, int32_t left, int32_t top,
                                          int32_t right, int32_t bottom);
/* The union of a and b; a rectangle whose width + height is 0 is empty. */
TZenRect* ZENCALL CombineRect(TZenRect* out, TZenRect a, TZenRect b);
int32_t ZENCALL RectIsEqual(TZenRect a, TZenRect b);
int32_t ZENCALL InitZentrov32(TZenDDraw** display, const TDisplayConfig* config, const char* name);
void ZENCALL DestroyZentrov32(TZenDDraw** display);

/* ---- Blits, drawing and labels ----
 * Onto the display's back surface. Mode: 0 copy, 1 transparent (pixels equal
 * to key, a pixel value in the source's format, are not drawn; the key stays
 * set on the source), 2 and more blends at level trunc((mode - 100) * 0.64)
 * where stated. Results: 10 missing display, 11 missing entry or surface,
 * 12 missing back surface, 13 nothing visible, 14 no font; else DirectDraw's
 * or GDI's code. Sources may be entries or IDirectDrawSurface2 pointers. */

/* The whole entry to dest: unstretched (same size, mode not 2) through
 * DDBitBltFast, otherwise stretched through DDBitBlt. Memory-context
 * entries: nothing. */
int32_t ZENCALL DDBlt(TZenDDraw* display, TBitmapEntry* entry, const TZenRect* dest, int32_t mode, uint32_t key);
/* Cut to the display's clip rectangle (the source with it); modes 0 and 1. */
int32_t ZENCALL DDBitBltFast(TZenDDraw* display, TBitmapEntry* entry, const TZenRect* source, const TZenRect* dest,
                             int32_t mode, uint32_t key);
/* Unclipped to (*x, *y); modes 0, 1 and blends. */
int32_t ZENCALL _DDBitBltFast(TZenDDraw* display, TBitmapEntry* entry, const int32_t* x, const int32_t* y,
                              const TZenRect* source, int32_t mode, uint32_t key);
int32_t ZENCALL _DDBitBltFast_Surface(TZenDDraw* display, void* surface, const int32_t* x, const int32_t* y,
                                      const TZenRect* source, int32_t mode, uint32_t key);
/* Stretched through the back clipper; modes 0 and 1. */
int32_t ZENCALL DDBitBlt(TZenDDraw* display, TBitmapEntry* entry, const TZenRect* source, const TZenRect* dest,
                         int32_t mode, uint32_t key);
int32_t ZENCALL DDBitBlt_Surface(TZenDDraw* display, void* surface, const TZenRect* source, const TZenRect* dest,
                                 int32_t mode, uint32_t key);
/* The raw pixel value at (x, y); 10 outside the surface. */
int32_t ZENCALL DDGetPixel(TBitmapEntry* entry, int32_t x, int32_t y, uint32_t* value);

#if defined(_WIN32) && defined(__i386__) && defined(__GNUC__)
/* The library's internal calling convention, used by DDGetPixel_Surface
 * alone: the first three arguments in EAX, EDX and ECX, the rest on the
 * stack, removed by the called routine. */
#define ZENINTERNALCALL __attribute__((regparm(3), stdcall))
#else
#define ZENINTERNALCALL
#endif
int32_t ZENINTERNALCALL DDGetPixel_Surface(void* surface, int32_t x, int32_t y, uint32_t* value);

/* Fills the rectangle with the colour (0x00BBGGRR) in the back surface's format. */
int32_t ZENCALL DDRectangle(TZenDDraw* display, const TZenRect* rect, uint32_t colour);
/* Tints the rectangle towards the colour; level is the picture's share out
 * of 64. Always 0. */
int32_t ZENCALL DDRectangleBlend(TZenDDraw* display, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 uint32_t colour, int32_t level);

/* ---- Labels ----
 * Word-wrapped text drawn with GDI into a rectangle of the back surface,
 * inside the display's clip rectangle. Colours are GDI colour values. */

/* A GDI logical font (LOGFONTA's layout, 60 bytes). */
typedef struct TLabelFont {
  int32_t height, width, escapement, orientation, weight;
  uint8_t italic, underline, strike_out, char_set;
  uint8_t out_precision, clip_precision, quality, pitch_and_family;
  char face_name[32]; /* zero-terminated */
} TLabelFont;

/* 72 bytes: the mode at 0, the colours at 4 and 8, the font at 12. */
typedef struct TLabelStyle {
  int16_t background_mode; /* 1 transparent, 2 opaque (the rectangle is filled first) */
  uint32_t text_colour;
  uint32_t background_colour;
  TLabelFont font;
} TLabelStyle;

/* 0 or GDI's result of releasing the back surface's context; 10 missing
 * display or back surface, 11 missing style or rectangle, 13 the rectangle
 * lies outside the clip rectangle, 14 the font could not be made. */
int32_t ZENCALL DDLabel(TZenDDraw* display, const TLabelStyle* style, const TZenRect* rect, const char* text);
/* DDLabel with a font of point size (height round(-size * 1.34), halves to
 * even), weight 768 when bold is 1 else 512; italic and underline 0 or 1. */
int32_t ZENCALL DDQuickLabel(TZenDDraw* display, const char* text, const char* face_name, int32_t size,
                             uint8_t italic, int32_t bold, uint8_t underline, const TZenRect* rect,
                             int16_t background_mode, uint32_t text_colour, uint32_t background_colour);

/* ---- Frame presentation ----
 * The back surface to the screen, through a transition: 0 cut, 101
 * interlace, 201-204 wipes, 301 dissolve, 401-403 openings, 501-503
 * closings, 601/602 fades to black/white; any other code presents nothing.
 * duration in ms. Result: 10 without display, else that of the lost-surface
 * check (0 when nothing was lost); the presenting blit's result goes to the
 * display's last_present_result. */
int32_t ZENCALL DDSwap(TZenDDraw* display, int32_t transition, int32_t duration, int32_t unused);

/* ---- Bitmap loading ----
 * Loads the item from the archive base into a device-dependent bitmap and
 * palette, cutting out, scaling or reducing it as params asks. With an
 * imaging kit present the kit does the work; without one the system's own
 * imaging component (BMP, PNG, JPEG, GIF, TIFF), else a BMP reader.
 * 1 loaded; 0 missing name or base, failed load, or a cut-out that does not
 * fit; else the code of opening the item (20) or the kit's failure code. */
int32_t ZENCALL LoadLeadBitmapBase(const char* item, const char* base, TBitmapLoadParams* params);

#ifdef __cplusplus
}
#endif

#endif
