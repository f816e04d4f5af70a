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

/* Hooks. The keyboard hook sends WM_COPYDATA with identifier 9999 to the
 * window of class "TfrmLexitipServer" titled "Lexitip Server" when the
 * double-Shift gesture completes (hold one Shift, press the other, release
 * the first). Installing twice installs one hook; removing none does nothing. */
void ZENCALL HookKeyboard(void);
void ZENCALL UnHookKeyboard(void);
void ZENCALL HookMouse(void);
void ZENCALL UnHookMouse(void);
/* The mouse hook procedure itself: hook code, message, mouse data. */
intptr_t ZENCALL _MouseProc(int32_t code, uintptr_t message, intptr_t data);
/* Nonzero when a left-button press was seen since the last call; clears it. */
uint8_t ZENCALL MouseWasDown(void);

/* Plug-in dispatch. AddPlugIns builds the plug-in list from
 * HKEY_LOCAL_MACHINE\Software\Norvale\Lexitip\PlugIns, then adds the default
 * plug-in "Lx_Default.Lx_Default". It returns 0, or the failure code
 * (an HRESULT on win32) when the default plug-in could not be created. */
int32_t ZENCALL AddPlugIns(void);
void ZENCALL RemovePlugIns(void);
/* Asks the plug-ins about the window at (x, y) for trigger kind 1..5.
 * Nonzero when one answered with something new (or `changed` is nonzero)
 * and a non-empty word. */
uint8_t ZENCALL HandleApp(uint32_t window, int32_t kind, int32_t x, int32_t y, uint8_t changed);
/* The Info and Word texts of the last answer; never null, valid until the
 * next answering call or the library's unloading. */
const char* ZENCALL GetInfo(void);
const char* ZENCALL GetWord(void);

#ifdef __cplusplus
}
#endif

#endif
