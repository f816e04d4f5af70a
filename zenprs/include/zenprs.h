/* C interface of zenprs.dll: the script compiler and interpreter.
 * Every export uses the Windows calling convention on win32 (undecorated
 * names in the DLL) and the default one on posix. */
#ifndef ZENPRS_H
#define ZENPRS_H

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

/* ---- Values ----
 * The per-movie interpret object (global variables and the parameter stack)
 * and the parameters a host passes into a script run and takes out of it.
 * The movie handle is turned into its interpret object through the host's
 * info callback (code 10095). Parameters are pushed first to last and popped
 * last first. Strings cross as wide strings; each 8-bit character widens to
 * the 16-bit unit of the same number, each unit narrows to its low byte. */

typedef struct TInterpretObject TInterpretObject;
struct tagVARIANT;
typedef struct tagVARIANT VARIANT;

/* A new interpret object with nothing in it; the host owns it. */
TInterpretObject* ZENCALL CreateInterpretObject(void);
/* Frees the object with its globals and parameters and sets *object to
 * null; nothing for a null object. */
void ZENCALL EraseInterpretObject(TInterpretObject** object);
/* Pushes a parameter: VT_I4 and VT_UI1 (Integer), VT_R8 (Real), VT_BSTR
 * (String). Other types are dropped with a debug message. */
void ZENCALL _PushVal(int32_t movie, VARIANT value);
/* As _PushVal, by reference: when the run that takes the parameter ends, an
 * Integer, Real, Char or String parameter's final value is written back into
 * *value, which must stay alive until then. */
void ZENCALL _PushRef(int32_t movie, VARIANT* value);
/* Pops the newest parameter into *value (which is cleared first): VT_I4 for
 * Integer and object handles (truncated), VT_R8 for Real, VT_BSTR for
 * strings; left as it was for a wide string or nothing. An empty stack
 * gives VT_I4 0. */
void ZENCALL _PopVal(int32_t movie, VARIANT* value);

/* ---- Interpreter ----
 * Running compiled scripts for a host. The host calls _InitInterpret once,
 * then AssignFuncs and SetBreakCallBack (and optionally ForViewer,
 * ParseOnDemand, KeepSourceCode); runs may then follow in any number and may
 * nest (a host callback may call Interpret again). All on one thread. */

typedef struct TCodeObject TCodeObject;

/* The record Interpret runs: Code null means nothing to do; Reset non-zero
 * gives the movie fresh global variables; ResultCode receives the error
 * code of a failed run (left as it was on success). */
typedef struct TInterpretRequest {
  TCodeObject* Code;
  int32_t Reset;
  int32_t Movie;
  int32_t Score;
  int32_t ResultCode;
} TInterpretRequest;

/* AssignFuncs' resolver: a host function's name ("goto", "setprop",
 * "getprop", "callmethod", "refresh", "thisframe", "loadscore",
 * "loadmovie", "sendmessage", "getscorehandle", "msggetinfo", "command")
 * -> its address, or null. */
typedef void* (ZENCALL* TFuncResolver)(const char* name);
/* Break callback: called before each statement while stepping (kind 0),
 * once with all arguments 0 but `error` when a stepped run ends, and with
 * kind 1 to report a failed run. Answers 0 go on, 1 stop stepping, 2 abort
 * ("Break", 1000), 3 evaluate the term at *position (the watch-result
 * callback receives it) and ask again. */
typedef int32_t (ZENCALL* TBreakCallBack)(int32_t movie, int32_t score, TCodeObject* code, int32_t owner,
                                          int32_t start, int32_t end, int32_t error, int32_t kind,
                                          int32_t first, int32_t* position);
/* A watch result: the end position of what was evaluated and its value
 * (double, or 8-bit text as variant type 0x100); position -1 and an empty
 * variant when nothing could be evaluated. */
typedef void (ZENCALL* TWatchResultCallBack)(int32_t* position, VARIANT* value);
/* The host's info callback: (movie, score, info code, six 32-bit slots). */
typedef void (ZENCALL* TInfoCallBack)(int32_t movie, int32_t score, int32_t code, int32_t* record);

/* Clears the callbacks, the current run and the last error; 1. */
int32_t ZENCALL _InitInterpret(void);
/* Fetches the host functions through the resolver, one call per name. */
void ZENCALL AssignFuncs(TFuncResolver resolver);
/* Stores the three callbacks; returns the info callback's address. */
intptr_t ZENCALL SetBreakCallBack(TBreakCallBack on_break, TWatchResultCallBack on_watch,
                                  TInfoCallBack info);
/* Viewer mode on (with ParseOnDemand, scripts compile at their first run). */
void ZENCALL ForViewer(void);
uint8_t ZENCALL ParseOnDemand(uint8_t flag);
uint8_t ZENCALL IsParsingOnDemand(void);
/* Off: a viewer drops a script's source once it is compiled. */
uint8_t ZENCALL KeepSourceCode(uint8_t flag);
/* Runs the request's code object: 1 success (also when stopped with
 * "Break"), 100 failure (ResultCode, GetLastErrorMessage, and a report
 * through the break callback). */
int32_t ZENCALL Interpret(TInterpretRequest* request);
/* *old_owner = the code's owner, then the owner becomes `owner`; 1. 0 for a
 * null code object (old_owner untouched). */
uint8_t ZENCALL ChangeCodeOwner(TCodeObject* code, int32_t owner, int32_t* old_owner);
/* 1 while a script of the movie runs. */
uint8_t ZENCALL IsInterPretting(int32_t movie);
/* The message of the last failed run, or null; valid until the next run. */
const char* ZENCALL GetLastErrorMessage(void);
/* While a script is stopped in the break callback: evaluates the term that
 * starts at *position; 1 with *position moved to its end and *value set
 * (double, 8-bit text as type 0x100 valid until the next GetValue, or a
 * copy of an object or wide string), else 0. */
uint8_t ZENCALL GetValue(int32_t* position, VARIANT* value);

#ifdef __cplusplus
}
#endif

#endif
