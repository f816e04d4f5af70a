// The kernel functions zenprs's routines use, taken from zenkrn's exports.
// zenprs.dll installs them when it loads (kernel_link.cpp); programs that
// run the library's core in-process (zenrun, the tests) install the same.
#pragma once
#include <cstdint>
#include <string>

#include "builtins/builtins.h"
#include "platform/com_stream.h"  // before zenkrn.h, which undoes <windows.h>'s DeleteFile and CopyFile
#include "zenkrn.h"

namespace zenprs::kernel_link {

struct EnumTarget {
  void* user;
  void (*each)(void* user, const char* name);
};

inline void ZENREGCALL enum_entry(void* user, const char* name, int32_t) {
  auto* t = static_cast<EnumTarget*>(user);
  t->each(t->user, name);
}

inline std::int32_t read_item(const char* base, const char* name, std::size_t limit, std::string& bytes) {
  IStream* stream = nullptr;
  TBaseFileInfo info{};
  const std::int32_t opened = OpenBase_PASStream(base, name, &stream, &info);
  if (opened != 1 || !stream) return opened == 1 ? 10 : opened;
  // The stream is the item's base, standing at the item's bytes.
  std::int32_t result = 1;
  const std::int32_t size = info.size;
  if (size < 0 || static_cast<std::size_t>(size) > limit) {
    result = 10;
  } else {
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      ULONG n = 0;
      const HRESULT hr = stream->Read(&bytes[got], static_cast<ULONG>(bytes.size() - got), &n);
      if (hr < 0 || n == 0 || n > bytes.size() - got) break;
      got += n;
    }
    if (got != bytes.size()) result = 10;
  }
  CloseBase_PASStream(stream);
  if (result != 1) bytes.clear();
  return result;
}

// Fills the base and configuration functions of `hooks` (pause and resume
// are left as they are).
inline void install_bases(builtins::KernelHooks& hooks) {
  hooks.add_file = [](const char* base, const char* file) { return AddFile(base, file, nullptr); };
  hooks.delete_file = [](const char* base, const char* name) { return DeleteFile(base, name); };
  hooks.extract_file = [](const char* base, const char* name, const char* destination) {
    return ExtractFile(base, name, destination);
  };
  hooks.get_file = [](const char* base, const char* name) {
    TBaseFileInfo info{};
    return GetFile(base, name, &info);
  };
  hooks.enum_index = [](const char* base, void* user, void (*each)(void*, const char*)) {
    EnumTarget target{user, each};
    return EnumIndex(base, nullptr, &enum_entry, &target);
  };
  hooks.read_item = &read_item;
  hooks.ini_file = [] { return GetINIFile(); };
  hooks.read_ini_file = [](const char* name) { return ReadINIFile(name); };
}

// The display the host names in a 32-bit info slot. Only where pointers
// are 32 bits wide can the slot carry the display's address; elsewhere
// getcolors answers 0 (no display).
inline std::int32_t display_colors(std::int32_t display) {
#if UINTPTR_MAX == 0xFFFFFFFFu
  TPrimaryInfo info{};
  auto* d = reinterpret_cast<TZenDDraw*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(display)));
  if (!d || DDGetPrimaryInfo(d, &info) != 0) return 0;
  return info.bits_per_pixel == 16 ? info.pixel_format : info.bits_per_pixel;
#else
  (void)display;
  return 0;
#endif
}

// Fills the display functions of `hooks`.
inline void install_display(builtins::KernelHooks& hooks) {
  hooks.display_colors = &display_colors;
  hooks.force_video_surfaces = [](std::int32_t flag) { ForceVideoSurfaces(flag); };
}

}  // namespace zenprs::kernel_link
