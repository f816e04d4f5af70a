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

#ifdef __cplusplus
}
#endif

#endif
