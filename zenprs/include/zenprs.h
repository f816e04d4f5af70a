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

/* ---- Compiler ----
 * Global-variable tables (one per movie and score), code objects (one per
 * script), compiling, and saved code. Texts handed out through pointers
 * (error text, source, parameter letters) stay owned by the library: the
 * error text until the next compile, the others while the code object
 * lives. A compile needs the interpreter's info callback (SetBreakCallBack)
 * to answer code 10100 with the table of the movie and score. */

typedef struct TCodeObject TCodeObject; /* a script: source and compiled list */
typedef struct TTokenNode TTokenNode;   /* a node of a compiled list */
struct IStream;

/* Name requests during a compile (10046..10051, 10063, 10066, 10072): the
 * host's info callback shape; the result is ignored. */
typedef void (ZENCALL* TCompileCallBack)(int32_t movie, int32_t score, int32_t message, void* record);
/* Token colouring for an editor: the span [*start, *end) has class 1 name,
 * 2 keyword, 3 number, 4 string, 5 block comment, 0 anything else. */
typedef void (ZENCALL* TColourCallBack)(int32_t* start, int32_t* end, int32_t colour_class);
/* A debugger's variable list and value display, called by the interpreter. */
typedef void (ZENCALL* TWatchListCallBack)(const char* type_text, int32_t kind, int32_t is_array,
                                           int32_t index, int32_t global);
typedef void (ZENCALL* TVarChangedCallBack)(int32_t slot, VARIANT value, int32_t global);

/* A new, empty global-variable table; its handle (0 when out of memory). */
int32_t ZENCALL CreateParseObject(void);
/* Frees the table and sets *table to 0; nothing for 0. */
void ZENCALL EraseParseObject(int32_t* table);
/* Stores the debugger callbacks for the interpreter; returns `changed`. */
TVarChangedCallBack ZENCALL SetWatchListCallBack(TWatchListCallBack watch, TVarChangedCallBack changed);

/* A new uncompiled code object with a copy of text (null: no text) and the
 * given owner, stored in *code. What *code held is destroyed first (a
 * running object is left alone). The last two arguments are not used.
 * Returns 1, or 0 when code is null or memory ran out. */
int32_t ZENCALL CreateParseModule(int32_t owner, const char* text, TCodeObject** code, int32_t movie,
                                  int32_t score);
/* As CreateParseModule, but what *code held is not destroyed: its header
 * flag and parameter letters are carried into the new object. */
int32_t ZENCALL CreateParseModuleNoErase(int32_t owner, const char* text, TCodeObject** code,
                                         int32_t movie, int32_t score);
/* Compiles the object in place (the header only when header_only is
 * non-zero; `globals` allows global declarations and empties the table).
 * -1 on success, else the error position (a 0-based character index, exact
 * anywhere in the text), with *error_text the message or null. A source
 * without a single token compiles to an empty list, but a scanner error
 * before the first token (an unclosed comment or string, a CR without LF)
 * is reported, not taken for an empty source. Statements and expressions
 * may nest 1200 levels deep (beyond: "nesting too deep"); the compile and
 * a run of such code fit a 1 MB thread stack. One compile at a time: a
 * compile started from a host callback of another, or a run that needs
 * compiling on demand then, fails with "A compile is already running;
 * compiles can not be nested.". With ParseOnDemand and ForViewer on, a
 * full compile is left to the first run: -1 at once. An object without
 * source text (loaded, or its source released) fails at position 0 with
 * "Missing source code...". */
int32_t ZENCALL MakeTokensToCode(TCodeObject* code, const char** error_text, int32_t movie, int32_t score,
                                 TCompileCallBack callback, uint8_t globals, uint8_t header_only);
/* Makes a code object for text, stores it in *code (what *code held is not
 * destroyed) and compiles it. With keep non-zero and success the object is
 * compiled; otherwise it is left uncompiled (the caller destroys it) after
 * the nodes were offered to the colour callback. Result as MakeTokensToCode. */
int32_t ZENCALL Parse(int32_t owner, const char* text, const char** error_text, TCodeObject** code,
                      uint8_t keep, int32_t movie, int32_t score, TCompileCallBack callback, uint8_t globals);
/* Registers colour (for this and all later compiles), then Parse. */
int32_t ZENCALL ParseCallBack(int32_t owner, const char* text, const char** error_text, TCodeObject** code,
                              uint8_t keep, int32_t movie, int32_t score, TCompileCallBack callback,
                              TColourCallBack colour, uint8_t globals);
/* Frees the node and every node after it. */
void ZENCALL FreeAllTokens(TTokenNode* first);
/* A new uncompiled object sharing code's source, header flag and letters,
 * with the given owner, stored in *target (not destroyed first). 1; 2 when
 * code is null (target untouched); 0 when target is null. */
int32_t ZENCALL CopyCode(TCodeObject* code, int32_t owner, TCodeObject** target);
/* Destroys *code and sets it to null; a running object is left alone. 1. */
int32_t ZENCALL DestroyCode(TCodeObject** code);
/* *text = the source text, or null (no object, or no source). 1. */
int32_t ZENCALL GetSource(TCodeObject* code, const char** text);
/* *letters = the parameter letters (i r c s o l w), or null. 1 when there
 * are letters, else 0. */
int32_t ZENCALL GetParList(TCodeObject* code, const char** letters);
/* A named constant for later compiles: variant types 2, 3, 11, 17 Integer;
 * 4, 5 Real; 8 and 0x100 (pointer to 8-bit text) String. Other types are
 * refused (nothing added). An existing name is not replaced. */
void ZENCALL AddConstant(const char* name, VARIANT value);

/* Saved code ("ZB 2.00"). The stream is the system's COM IStream; a host
 * whose class library has a stream class of its own (a VCL TStream, say)
 * passes that library's IStream adapter over it (TStreamAdapter).
 * BIN_SaveCode: 1 done; 0 the stream failed; 100 nothing to save (no object
 *   or no compiled list); 104 an invalid node kind; 105 a jump target beyond
 *   node 127; 106 a kept text longer than 127 bytes (nothing written for
 *   100 and 104..106). What runs cached in the list (cast-member objects,
 *   score handles, member ids resolved at run time, keep-alias rewrites) is
 *   never written: the file holds the list as it was compiled.
 * BIN_LoadCode: 1 done, *code = a compiled object without source (what
 *   *code held is not destroyed); 101 not saved code (the stream's position
 *   is restored); 0 every other failure (a damaged or cut file, a failing
 *   stream), with the reason on the debug output channel; *code unchanged
 *   unless 1. */
int32_t ZENCALL BIN_SaveCode(struct IStream* stream, TCodeObject* code);
int32_t ZENCALL BIN_LoadCode(struct IStream* stream, int32_t owner, TCodeObject** code);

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
 * callback receives it) and ask again. Positions (start, end, *position)
 * are exact 0-based character indexes into the source, however long. */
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
 * through the break callback). A code object to be compiled on demand
 * while a compile is running (from one of its host callbacks) is not
 * compiled: 100, ResultCode 0, "A compile is already running; compiles can
 * not be nested.". */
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
