/* C interface of LxServerDLL.dll: keyboard hook and text-source plug-in dispatch.
 * Every export uses the Windows calling convention on win32 (undecorated
 * names in the DLL) and the default one on posix. */
#ifndef LXSERVERDLL_H
#define LXSERVERDLL_H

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
