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

#ifdef __cplusplus
}
#endif

#endif
