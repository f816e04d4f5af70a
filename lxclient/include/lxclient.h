/* C interface of LxClient.znx: the lookup client cast plug-in.
 *
 * This header is the whole contract between a host player and the casts of
 * this library. A C compiler and this header are enough to load the
 * library, create casts, drive them and free them.
 *
 * Calling convention. Every export and every operation of the cast table
 * uses ZENCALL: stdcall on 32-bit Windows (the callee pops its arguments),
 * the one Windows x64 convention on 64-bit Windows, the default C
 * convention on posix. Operations take the cast object as their first
 * argument (COM style); the cast object begins with the address of its
 * operation table, LXCASTVTBL.
 *
 * Width. Every field that may hold an address or a system handle is
 * pointer-sized (LXSLOT, pointers); movie and score handles, the owner
 * handle, identifiers and result codes are 32-bit. In a 32-bit build every
 * LXSLOT is 32 bits wide, so the message record is seven 32-bit fields and
 * the info record six 32-bit slots, the same record the host's info
 * callback receives from zenprs.
 *
 * Ownership. The host owns the cast through its cast cell (the heap cell
 * _CreatePLUGINCastVersion fills in) and frees it with the cast's FreeCast,
 * passing the cell; nothing else frees a cast or a cell. Texts a cast
 * answers (GetName, tables, ...) stay owned by the cast and are valid until
 * the cast changes them or is freed. Texts the host passes in are copied.
 * Variants the host passes in stay the host's; variants a cast fills
 * (GetProp, LoadProps's error) become the host's, to be cleared with
 * VariantClear. Streams are the host's COM IStream; a cast reads and writes
 * from the position the host gives it and never releases the stream.
 * Exports and operations never let an exception out.
 *
 * <windows.h> defines SetProp and GetProp as macros: include it before
 * this header (the slot names then follow the macros consistently), or
 * #undef them.
 */
#ifndef LXCLIENT_H
#define LXCLIENT_H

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

struct IStream;
struct TCodeObject; /* a code object of zenprs */
struct tagVARIANT;

/* A pointer-sized field: 32 bits in a 32-bit build, 64 in a 64-bit one. */
typedef intptr_t LXSLOT;

/* ---- Records ---- */

/* A window message as the host passes it. The cast reads Message, Param1,
 * X and Y (pointer position in stage coordinates); the other fields are
 * the host's. */
typedef struct LXMESSAGE {
  LXSLOT Window;
  LXSLOT Message;
  LXSLOT Param1;
  LXSLOT Param2;
  LXSLOT Time;
  LXSLOT X;
  LXSLOT Y;
} LXMESSAGE;

/* Message identifiers a cast reacts to. */
#define LXMSG_KEYDOWN 0x0100
#define LXMSG_MOUSEMOVE 0x0200
#define LXMSG_LBUTTONDOWN 0x0201
#define LXMSG_LBUTTONUP 0x0202
#define LXMSG_LBUTTONDBLCLK 0x0203
#define LXMSG_RBUTTONDOWN 0x0204
#define LXMSG_START 0x0408
#define LXMSG_STOP 0x0409
/* PlayMessage's answer when a cast could not finish the message (a lookup
 * client whose client object refused to unregister at stop): the error a
 * host reports, since no exception leaves a cast. */
#define LXPLAY_FAILED (-1)

typedef struct LXRECT {
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
} LXRECT;

/* The host's info callback as casts call it: (movie handle, score handle
 * or event score, info code, six slots s0..s5). The host answers by
 * writing into the slots. Texts in slots are zero-terminated 8-bit texts
 * owned by the cast and valid during the call. */
typedef void(ZENCALL* LXINFOCALLBACK)(int32_t movie, int32_t score, int32_t code, LXSLOT* record);

/* Info codes a cast sends; each comment says what the slots carry. */
enum {
  LXINFO_BUTTON_UP = 10014,       /* s0 owner handle */
  LXINFO_GRID = 10015,            /* host writes the grid steps: s0 x, s1 y */
  LXINFO_DOUBLE_CLICK = 10016,    /* nothing */
  LXINFO_BUTTON_DOWN = 10017,     /* s0 owner handle */
  LXINFO_MOVED = 10018,           /* s0 owner handle */
  LXINFO_NAME_CHANGED = 10042,    /* s0 owner handle */
  LXINFO_NAME_CHANGING = 10044,   /* s0 new name, s1 0; host sets s1 nonzero to refuse */
  LXINFO_MEMBER = 10047,          /* s0 member name, s1 0; host answers an LXEVENTMEMBER* in s1 */
  LXINFO_SCORE = 10048,           /* s0 score name, s1 0; host answers a score handle in s1 */
  LXINFO_RIGHT_BUTTON = 10052,    /* s0 owner handle */
  LXINFO_ORIGIN = 10070,          /* host writes the origin to add: s0 x, s1 y */
  LXINFO_SET_FOCUS = 10076,       /* s0 owner handle */
  LXINFO_MOVE_BEGIN = 10105,      /* s0 "CastMove", s1 A, s2 B, s3 A, s4 B */
  LXINFO_MOVE_END = 10106         /* as LXINFO_MOVE_BEGIN */
};

/* The host's object for the cast member whose script handles a cast's
 * events (answered to LXINFO_MEMBER). It begins with one function that
 * answers the code object to run for a message, or null for none. */
typedef struct LXEVENTMEMBER LXEVENTMEMBER;
struct LXEVENTMEMBER {
  struct TCodeObject*(ZENCALL* CodeForMessage)(LXEVENTMEMBER* self, const LXMESSAGE* message);
};

/* Variant type codes used in the property table. */
#define LXVT_INTEGER 3
#define LXVT_STRING 8
#define LXVT_BOOLEAN 11

typedef struct LXPROPENTRY {
  const char* Name;
  int32_t Id;
  int32_t VarType;
  int32_t Reserved; /* always 0 */
} LXPROPENTRY;

typedef struct LXPROPTABLE {
  int32_t Count;
  const LXPROPENTRY* Entries;
} LXPROPTABLE;

/* An event or a method. Params: one letter per parameter ("s" one string),
 * or null for none. */
typedef struct LXFUNCENTRY {
  const char* Name;
  int32_t Id;
  const char* Params;
} LXFUNCENTRY;

typedef struct LXFUNCTABLE {
  int32_t Count;
  const LXFUNCENTRY* Entries;
} LXFUNCTABLE;

/* SetCastInfo's record. */
typedef struct LXCASTINFO {
  const char* Name;
  const char* ExtraText;
  int32_t Value;
  int16_t NumberA;
  int16_t NumberB;
  int32_t Unused;
} LXCASTINFO;

/* SetProp and GetProp result codes. */
#define LXPROP_DONE 1
#define LXPROP_WRONG_TYPE 2
#define LXPROP_UNKNOWN 3 /* unknown identifier, or refused by the host */
#define LXPROP_OUT_OF_RANGE 4

/* ---- The cast object ---- */

typedef struct LXCAST LXCAST;

/* The operation table, in slot order. Slots marked "reserved" exist so
 * that the slots after them keep their numbers; call them only as shown. */
typedef struct LXCASTVTBL {
  void(ZENCALL* Construct)(LXCAST* self); /* 0: clears HostData */
  /* 1: frees the cast and its cell; *cell is not changed */
  void(ZENCALL* FreeCast)(LXCAST* self, LXCAST** cell);
  void(ZENCALL* SetCastInfo)(LXCAST* self, const LXCASTINFO* info);
  int32_t(ZENCALL* PlayMessage)(LXCAST* self, const LXMESSAGE* message);
  int32_t(ZENCALL* HandleEvent)(LXCAST* self, const LXMESSAGE* message); /* 1 handled */
  int32_t(ZENCALL* EditMessage)(LXCAST* self, const LXMESSAGE* message); /* 1 used */
  uint8_t(ZENCALL* HasEventCode)(LXCAST* self);
  void(ZENCALL* Reserved7)(LXCAST* self);
  void(ZENCALL* Reserved8)(LXCAST* self);
  int32_t(ZENCALL* Reserved9)(LXCAST* self);  /* answers 1 */
  int32_t(ZENCALL* Reserved10)(LXCAST* self); /* answers 1 */
  void(ZENCALL* GetUpdateRect)(LXCAST* self, LXRECT* rect);
  void(ZENCALL* GetBoundsRect)(LXCAST* self, LXRECT* rect);
  /* 13, 14: LXPROP_* results. GetProp clears the (initialised) *value and
   * fills it only when it answers LXPROP_DONE. */
  int32_t(ZENCALL* SetProp)(LXCAST* self, int32_t id, const struct tagVARIANT* value);
  int32_t(ZENCALL* GetProp)(LXCAST* self, int32_t id, struct tagVARIANT* value);
  int32_t(ZENCALL* Reserved15)(LXCAST* self); /* answers 0 */
  /* 16: clears *value, answers 1 */
  int32_t(ZENCALL* Reserved16)(LXCAST* self, int32_t a, int32_t b, struct tagVARIANT* value, int32_t c);
  int32_t(ZENCALL* SetEventCode)(LXCAST* self, int32_t id, struct TCodeObject* code);
  int32_t(ZENCALL* GetEventCode)(LXCAST* self, int32_t id, struct TCodeObject** code);
  int32_t(ZENCALL* Reserved19)(LXCAST* self); /* answers 0 */
  /* 20: arguments are on the movie's value stack (_PushVal); 1 when the
   * method exists */
  int32_t(ZENCALL* CallMethod)(LXCAST* self, int32_t id);
  /* 21: a new cast in a new cell in *cell, answers 1; 0 and *cell null
   * when the cast cannot be copied */
  int32_t(ZENCALL* CloneCast)(LXCAST* self, LXCAST*** cell);
  /* 22, 23: text nonzero for the property text, zero for the binary form.
   * LoadProps answers 1, or 0 with the reason as a string in *error. */
  int32_t(ZENCALL* SaveProps)(LXCAST* self, uint8_t text, struct IStream* stream);
  uint8_t(ZENCALL* LoadProps)(LXCAST* self, uint8_t text, struct IStream* stream, struct tagVARIANT* error);
  void(ZENCALL* SetHostFlag)(LXCAST* self, uint8_t flag);
  uint8_t(ZENCALL* GetHostFlag)(LXCAST* self);
  void(ZENCALL* SetName)(LXCAST* self, const char* name);
  const char*(ZENCALL* GetName)(LXCAST* self);
  const char*(ZENCALL* GetTypeName)(LXCAST* self);
  const char*(ZENCALL* GetTypeInfo)(LXCAST* self);
  const char*(ZENCALL* GetExtraText)(LXCAST* self);
  int32_t(ZENCALL* GetReserved1)(LXCAST* self);
  int32_t(ZENCALL* GetReserved2)(LXCAST* self);
  int32_t(ZENCALL* GetHostValue1)(LXCAST* self);
  void(ZENCALL* SetHostValue1)(LXCAST* self, int32_t value);
  int32_t(ZENCALL* GetHostValue2)(LXCAST* self);
  void(ZENCALL* SetHostValue2)(LXCAST* self, int32_t value);
  void(ZENCALL* SetEventHandlers)(LXCAST* self, const char* text);
  const char*(ZENCALL* GetEventHandlers)(LXCAST* self);
  /* Slots after these belong to the library. */
} LXCASTVTBL;

/* The fields of every cast, in order; a derived cast's own fields follow.
 * The host may read them; it writes only Owner and the fields its own
 * accessors set (HostFlag, HostValue1, HostValue2). Booleans are bytes,
 * nonzero true. The two lists are macros so that the library's classes
 * declare exactly these fields (see LXCAST below). */
#define LXOBJECTCLASS_FIELDS                                                            \
  int32_t HostData; /* cleared at creation, otherwise the host's */                      \
  int32_t Owner;    /* the host's 32-bit handle of the cast; see below */

#define LXCAST02_FIELDS                                                                  \
  uint8_t HostFlag;                                                                      \
  char* Name;     /* property 100 */                                                     \
  char* TypeName; /* the plug-in's cast name */                                          \
  char* TypeInfo; /* the plug-in's information text */                                   \
  int32_t HostValue1;                                                                    \
  char* ExtraText;                                                                       \
  int32_t HostValue2;                                                                    \
  char* EventHandlers;        /* "member" or "score!member"; property 110 */             \
  int32_t EventScore;         /* resolved score */                                       \
  LXEVENTMEMBER* EventMember; /* resolved member, null until resolved */                 \
  uint8_t Locked;                                                                        \
  uint8_t Pressed;                                                                       \
  int32_t PressX, PressY; /* pointer minus Left, Top at the press */                     \
  int32_t FillColor;                                                                     \
  uint8_t Moving;                                                                        \
  int32_t HostValue3;                                                                    \
  LXRECT Bounds; /* always (Left, Top, Left + Width, Top + Height) */                    \
  LXRECT UpdateArea;                                                                     \
  uint8_t CastType;                                                                      \
  int16_t Left, Top, Width, Height; /* properties 104, 106, 109, 103 */                  \
  uint8_t Visible;      /* 108 */                                                        \
  uint8_t Transparent;  /* 107 */                                                        \
  uint8_t Moveable;     /* 105 */                                                        \
  uint8_t CanHaveFocus; /* 101 */                                                        \
  const LXPROPTABLE* PropertyTable;                                                      \
  int32_t Reserved1, Reserved2;                                                          \
  const LXFUNCTABLE* EventTable;                                                         \
  const LXFUNCTABLE* MethodTable;                                                        \
  uint8_t Playing;                                                                       \
  int16_t NumberA, NumberB;                                                              \
  uint8_t HasFocus; /* 102, set by the host */                                           \
  uint8_t HostByte;                                                                      \
  uint8_t Repaint;                                                                       \
  int32_t Score;                                                                         \
  int32_t Movie;                                                                         \
  LXINFOCALLBACK InfoCallback;                                                           \
  LXSLOT SmallIcon, BigIcon; /* bitmap handles */                                        \
  void* LibraryState; /* the library's own; a derived cast's fields follow */

struct LXCAST {
  const LXCASTVTBL* lpVtbl;
  LXOBJECTCLASS_FIELDS
  LXCAST02_FIELDS
};

/* Owner handle. Casts pass Owner to zenprs as the owner of their code
 * objects (the object a script's `me` denotes) and in the s0 slot of the
 * info codes above. A 32-bit host writes the cast cell's address into it,
 * as it always did. At creation the library presets it with the cell's
 * address in a 32-bit build; in a 64-bit build, where an address does not
 * fit, with a small nonzero number unique among the library's live casts,
 * which the host may replace by a 32-bit handle of its own. */

/* ---- Exports ---- */

/* Creates a cast named `name` when version is 2: answers 1 and stores the
 * new cast cell in *cell. Any other version (or a null cell or callback)
 * answers 0 and creates nothing. numbers A and B are 16-bit values passed
 * as 32-bit; `unused` is not read. */
int32_t ZENCALL _CreatePLUGINCastVersion(const char* name, int32_t movie, int32_t score, int32_t number_a,
                                         int32_t number_b, LXINFOCALLBACK callback, uint8_t unused,
                                         int32_t version, LXCAST*** cell);
/* The older creation entry: answers 0, creates nothing. */
int32_t ZENCALL _CreatePLUGINCast(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                                  int32_t g, int32_t h);
/* "2.00" */
const char* ZENCALL ZNXVersion(void);
/* "LxClient" */
const char* ZENCALL GetCastName(void);
/* "p:LxClient.ZNX" */
const char* ZENCALL GetInfo(void);
/* The library's big bitmap (48 x 24, 8 bits; HBITMAP), valid while the
 * library is loaded; 0 outside Windows. */
LXSLOT ZENCALL GetBigIcon(void);

#ifdef __cplusplus
}
#endif

#endif
