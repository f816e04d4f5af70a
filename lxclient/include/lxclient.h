/* C interface of LxClient.znx: the lookup client cast plug-in and its COM server.
 * Every export uses the Windows calling convention on win32 (undecorated
 * names in the DLL) and the default one on posix. */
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

#ifdef __cplusplus
}
#endif

#endif
