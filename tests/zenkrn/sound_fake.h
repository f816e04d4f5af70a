// A recording stand-in for the system's DirectSound object and its primary
// buffer: counts references, remembers the calls and answers what the test
// sets.
#pragma once
#include <string>
#include <vector>

#include "platform/direct_sound.h"

namespace sound_test {

// Two fakes stand in for the device and its primary buffer, and both write to the one log owned by
// FakeSound, so a test can check the order of calls across them. FakeSound hands out its own
// primary member whenever a buffer is requested. Results set in level_result, buffer_result and
// format_result are returned to the caller after the call has been logged. Neither fake deletes
// itself when its count reaches zero, so a test can still read its fields after the last release.
class FakeBuffer : public IDirectSoundBuffer {
 public:
  explicit FakeBuffer(std::vector<std::string>& log) : log_(log) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return static_cast<HRESULT>(0x80004002); }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override {
    log_.push_back("buffer release");
    return --references;
  }
  HRESULT STDMETHODCALLTYPE GetCaps(DSBCAPS*) override { return 0; }
  HRESULT STDMETHODCALLTYPE GetCurrentPosition(DWORD*, DWORD*) override { return 0; }
  HRESULT STDMETHODCALLTYPE GetFormat(WAVEFORMATEX*, DWORD, DWORD*) override { return 0; }
  HRESULT STDMETHODCALLTYPE GetVolume(LONG*) override { return 0; }
  HRESULT STDMETHODCALLTYPE GetPan(LONG*) override { return 0; }
  HRESULT STDMETHODCALLTYPE GetFrequency(DWORD*) override { return 0; }
  HRESULT STDMETHODCALLTYPE GetStatus(DWORD*) override { return 0; }
  HRESULT STDMETHODCALLTYPE Initialize(IDirectSound*, const DSBUFFERDESC*) override { return 0; }
  HRESULT STDMETHODCALLTYPE Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return 0; }
  HRESULT STDMETHODCALLTYPE Play(DWORD, DWORD, DWORD) override { return 0; }
  HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD) override { return 0; }
  // The format is copied and logged before format_result is answered, so a refused format can be
  // seen too. Two channels at 22050 with 16 bits are logged as "set format 2x22050x16".
  HRESULT STDMETHODCALLTYPE SetFormat(const WAVEFORMATEX* format) override {
    last_format = *format;
    log_.push_back("set format " + std::to_string(format->nChannels) + "x" +
                   std::to_string(format->nSamplesPerSec) + "x" + std::to_string(format->wBitsPerSample));
    return format_result;
  }
  HRESULT STDMETHODCALLTYPE SetVolume(LONG) override { return 0; }
  HRESULT STDMETHODCALLTYPE SetPan(LONG) override { return 0; }
  HRESULT STDMETHODCALLTYPE SetFrequency(DWORD) override { return 0; }
  HRESULT STDMETHODCALLTYPE Stop() override { return 0; }
  HRESULT STDMETHODCALLTYPE Unlock(void*, DWORD, void*, DWORD) override { return 0; }
  HRESULT STDMETHODCALLTYPE Restore() override { return 0; }

  // Starts at zero because CreateSoundBuffer adds the caller's reference; a balanced user brings
  // it back to zero.
  int references = 0;
  WAVEFORMATEX last_format{};
  HRESULT format_result = 0;

 private:
  std::vector<std::string>& log_;
};

class FakeSound : public IDirectSound {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return static_cast<HRESULT>(0x80004002); }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override {
    log.push_back("release");
    return --references;
  }
  HRESULT STDMETHODCALLTYPE CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out,
                                              IUnknown*) override {
    // The description is read through the DSBUFFERDESC1 layout, whose fields used here sit at the
    // same place in the longer DSBUFFERDESC.
    const auto* d = reinterpret_cast<const DSBUFFERDESC1*>(desc);
    log.push_back("create buffer size " + std::to_string(d->dwSize) + " flags " + std::to_string(d->dwFlags) +
                  " bytes " + std::to_string(d->dwBufferBytes) + (d->lpwfxFormat ? " with format" : ""));
    // On failure no reference is counted and *out is left as it was, though the attempt is already
    // in the log.
    if (buffer_result < 0) return buffer_result;
    // The same buffer is handed out each time, so this count is the sum over all outstanding
    // requests.
    ++primary.references;
    *out = &primary;
    return 0;
  }
  HRESULT STDMETHODCALLTYPE GetCaps(DSCAPS*) override { return 0; }
  HRESULT STDMETHODCALLTYPE DuplicateSoundBuffer(IDirectSoundBuffer*, IDirectSoundBuffer**) override { return 0; }
  // The level is logged even when level_result makes the call fail; the window is ignored.
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND, DWORD level) override {
    log.push_back("level " + std::to_string(level));
    return level_result;
  }
  HRESULT STDMETHODCALLTYPE Compact() override { return 0; }
  HRESULT STDMETHODCALLTYPE GetSpeakerConfig(DWORD*) override { return 0; }
  HRESULT STDMETHODCALLTYPE SetSpeakerConfig(DWORD config) override {
    log.push_back("speakers " + std::to_string(config));
    return 0;
  }
  HRESULT STDMETHODCALLTYPE Initialize(LPCGUID) override { return 0; }

  std::vector<std::string> log;
  // Starting at one lets a creation function hand the object out without calling AddRef.
  int references = 1;  // the creator's
  HRESULT level_result = 0;
  HRESULT buffer_result = 0;
  // Keeps a reference to log, so it is declared after it and destroyed before it. A copied
  // FakeSound would have a primary that still writes to the original's log.
  FakeBuffer primary{log};
};

}  // namespace sound_test
