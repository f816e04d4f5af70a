// The system's DirectSound object as the kernel uses it: the object, its
// primary buffer and the wave format record.
//
// On win32 these are the SDK's own (<dsound.h>). On posix the same
// interfaces are declared here in the SDK's vtable order, so the sound code
// and its tests build in both; nothing on posix implements them but tests.
#pragma once

#include <cstdint>

#include "platform/variant.h"

#if defined(_WIN32)

#include <windows.h>
#include <mmsystem.h>  // WAVEFORMATEX, left out by WIN32_LEAN_AND_MEAN
#include <dsound.h>

#else  // posix stand-in

using HWND = void*;
using LPCGUID = const GUID*;

// For PCM the fields must agree: nBlockAlign is nChannels * wBitsPerSample / 8 and nAvgBytesPerSec
// is nSamplesPerSec * nBlockAlign, so 16-bit stereo at 44100 Hz has 4 and 176400.
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};

struct DSBUFFERDESC1 {
  // The caller fills in the structure's size; DirectSound tells versions of the description apart
  // by it.
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  // Null for a primary buffer, whose dwBufferBytes is 0 too; its format is set afterwards through
  // SetFormat.
  WAVEFORMATEX* lpwfxFormat;
};
using DSBUFFERDESC = DSBUFFERDESC1;
struct DSCAPS;
struct DSBCAPS;

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr WORD WAVE_FORMAT_PCM = 1;
// The top bit makes the cast value negative, so a test such as hr < 0 sees a failure.
constexpr HRESULT DSERR_UNINITIALIZED = static_cast<HRESULT>(0x887800AA);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078);

// Callers reach a method by its vtable slot, so inserting or moving a declaration shifts the ones
// after it and breaks the match with the SDK.
struct IDirectSoundBuffer : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetCaps(DSBCAPS* caps) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPosition(DWORD* play, DWORD* write) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVolume(LONG* volume) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPan(LONG* pan) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFrequency(DWORD* frequency) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStatus(DWORD* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE Initialize(struct IDirectSound* sound, const DSBUFFERDESC* desc) = 0;
  // The buffer is circular, so a range may wrap: 200 bytes from offset 900 of a 1000-byte buffer
  // come back as 100 in part1 and 100 from the start in part2.
  virtual HRESULT STDMETHODCALLTYPE Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                                         DWORD* bytes2, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFormat(const WAVEFORMATEX* format) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVolume(LONG volume) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPan(LONG pan) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFrequency(DWORD frequency) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  // Takes back the pointers Lock gave, with the byte counts really written to each part.
  virtual HRESULT STDMETHODCALLTYPE Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
  virtual HRESULT STDMETHODCALLTYPE Restore() = 0;

 protected:
  // Protected and not virtual: callers cannot delete through the interface and must use Release,
  // and the destructor adds no vtable slot.
  ~IDirectSoundBuffer() = default;
};

struct IDirectSound : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                                      IUnknown* outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCaps(DSCAPS* caps) = 0;
  virtual HRESULT STDMETHODCALLTYPE DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                                         IDirectSoundBuffer** duplicate) = 0;
  // Comes before playing; setting the primary buffer's format needs at least the priority level.
  virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD level) = 0;
  virtual HRESULT STDMETHODCALLTYPE Compact() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSpeakerConfig(DWORD* config) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSpeakerConfig(DWORD config) = 0;
  virtual HRESULT STDMETHODCALLTYPE Initialize(LPCGUID device) = 0;

 protected:
  ~IDirectSound() = default;
};

#endif

#include "platform/direct_sound_object.h"
