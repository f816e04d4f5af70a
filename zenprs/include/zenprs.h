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

#ifdef __cplusplus
}
#endif

#endif
