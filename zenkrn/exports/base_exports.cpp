// Archive base exports: thin wrappers over core/base that keep every
// exception inside the library.
#include <cstddef>
#include <cstring>

#include "base/generation.h"
#include "base/operations.h"
#include "library.h"
#include "zenkrn.h"

using namespace zenkrn;
namespace b = zenkrn::base;

namespace {

// Runs f and turns an exception into on_failure, which each export picks from its own result
// codes. Only the return value is replaced: what f stored through pointers before the throw stays
// stored.
template <class F>
std::int32_t guarded(std::int32_t on_failure, F&& f) {
  try {
    return f();
  } catch (...) {
    return on_failure;
  }
}

// Gives the core a record to fill even when the host passed none. The caller owns local and must
// declare it outside the lambda, because the returned reference may point to it.
TBaseFileInfo& info_or(TBaseFileInfo* info, TBaseFileInfo& local) { return info ? *info : local; }

// Lives on the stack of EnumIndex, so a pointer to it is good only until that call returns.
struct EnumTarget {
  ZenEnumIndexCallback callback;
  void* user;
};
// Bridges the core's plain function pointer to the host's callback, which on some builds uses
// another calling convention and so cannot be passed to the core directly. It does not check for a
// null callback; EnumIndex passes no trampoline in that case.
void enum_trampoline(void* target, const char* name, std::int32_t size) {
  auto* t = static_cast<EnumTarget*>(target);
  t->callback(t->user, name, size);
}

struct ProgressTarget {
  ZenProgressProc progress;
};
void progress_trampoline(void* target, std::int32_t handled) { static_cast<ProgressTarget*>(target)->progress(handled); }

// Here target is the host's function pointer itself, not a struct on the stack, so nothing in the
// frame of SetupIndexBaseGeneration has to outlive that call. An answer of 0x100 has a zero low
// byte and counts as false, 0x101 as true.
bool generation_trampoline(void* target, std::int32_t position, bool question, const char* message) {
  auto cb = reinterpret_cast<ZenGenerationCallback>(target);
  // A Boolean: a host may set only the low byte and leave the rest.
  return (cb(position, question ? 1 : 0, message) & 0xFF) != 0;
}

}  // namespace

// The host's file record: handle, mode word, flags word, record size.
static_assert(offsetof(ZenBaseFile, mode) == sizeof(void*), "mode follows the pointer-sized handle");
// Mode and flags take two bytes each, so record_size lies at 4 + 4 = 8 with 32-bit pointers and at
// 8 + 4 = 12 with 64-bit ones.
static_assert(offsetof(ZenBaseFile, record_size) == sizeof(void*) + 4, "record size after mode and flags");
#if defined(_WIN32) && !defined(_WIN64)
// 4 bytes of handle, 2 of mode, 2 of flags and 4 of record size.
static_assert(sizeof(ZenBaseFile) == 12, "the 32-bit host's leading file-record fields");
#endif

extern "C" {

int32_t ZENCALL IsZentrovistaBase(const char* file_name) {
  return guarded(0, [&] { return b::is_base(file_name) ? 1 : 0; });
}

int32_t ZENCALL IsZentrovistaIndex(const char* file_name) {
  return guarded(0, [&] { return b::is_index_base(file_name) ? 1 : 0; });
}

int32_t ZENCALL GetBaseID(const char* file_name, uint8_t* id) {
  return guarded(0, [&] {
    // Read into a local first: *id changes only on success, and a null id still tells whether the
    // base has one.
    std::uint8_t v = 0;
    if (!b::get_base_id(file_name, v)) return 0;
    if (id) *id = v;
    return 1;
  });
}

int32_t ZENCALL SetBaseID(const char* file_name, uint8_t id) {
  return guarded(0, [&] { return b::set_base_id(library().bases, file_name, id) ? 1 : 0; });
}

int32_t ZENCALL GetFile(const char* base, const char* name, TBaseFileInfo* info) {
  TBaseFileInfo local;
  return guarded(b::kFailed, [&] { return b::get_file(library().bases, base, name, info_or(info, local)); });
}

int32_t ZENCALL AddFile(const char* base, const char* source_path, IStream* source) {
  return guarded(b::kFailed, [&] { return b::add_file(library().bases, base, source_path, source); });
}

int32_t ZENCALL AddIndexEntry(const char* base, const char* name, TBaseFileInfo entry) {
  return guarded(b::kFailed, [&] { return b::add_index_entry(library().bases, base, name, entry); });
}

int32_t ZENCALL AddMultipleFiles(const char* base, const char* const* paths, int32_t last, int32_t* replaced,
                                 int32_t* added, ZenProgressProc progress) {
  // Kept outside the guarded call so that the counts can be handed out on every path, even after
  // an exception, when they hold whatever had been set by then.
  std::int32_t r = 0, a = 0;
  ProgressTarget target{progress};
  const std::int32_t code = guarded(b::kFailed, [&] {
    // progress_trampoline calls its target unchecked, so without a host callback the core gets a
    // null function instead.
    return b::add_multiple_files(library().bases, base, paths, last, r, a, progress ? progress_trampoline : nullptr,
                                 &target);
  });
  if (replaced) *replaced = r;
  if (added) *added = a;
  return code;
}

int32_t ZENCALL ExtractFile(const char* base, const char* name, const char* destination) {
  return guarded(b::kFailed, [&] { return b::extract_file(library().bases, base, name, destination); });
}

int32_t ZENCALL DeleteFile(const char* base, const char* name) {
  return guarded(b::kFailed, [&] { return b::delete_file(library().bases, base, name); });
}

int32_t ZENCALL CopyFile(const char* source_base, const char* destination_base, const char* name) {
  return guarded(b::kFailed, [&] { return b::copy_file(library().bases, source_base, destination_base, name); });
}

int32_t ZENCALL GetIndex(const char* base, IStream* const** listing) {
  return guarded(b::kNotABase, [&] { return b::get_index(library().bases, base, listing); });
}

void ZENCALL RemoveIndex(void) {
  // There is no result to replace, so the exception is dropped here rather than through guarded().
  try {
    b::remove_index(library().bases);
  } catch (...) {
  }
}

int32_t ZENCALL EnumIndex(const char* base, int32_t* count, ZenEnumIndexCallback callback, void* user) {
  EnumTarget target{callback, user};
  return guarded(b::kNotABase, [&] {
    return b::enum_index(library().bases, base, count, callback ? enum_trampoline : nullptr, &target);
  });
}

int32_t ZENCALL SetupIndexBaseGeneration(void** context, ZenGenerationCallback callback, int32_t step,
                                         ZenIndexSource* sources, const char* output) {
  return guarded(0, [&] {
    // The element count lies in the 32-bit word in front of the first element.
    std::int32_t n = 0;
    // Copied bytewise because the count is not part of any ZenIndexSource; for three sources the
    // word at sources - 4 holds 3. A null list skips the read and leaves n at 0.
    if (sources) std::memcpy(&n, reinterpret_cast<const char*>(sources) - 4, 4);
    b::GenerationContext* c = nullptr;
    const std::int32_t total =
        b::setup_generation(library().bases, c, callback ? generation_trampoline : nullptr,
                            reinterpret_cast<void*>(callback), step, sources, n, output);
    // Ownership of the context goes to the host, which gives it back through
    // DoIndexBaseGeneration. With nowhere to store it, it is freed at once and only the total is
    // returned.
    if (context)
      *context = c;
    else
      delete c;
    return total;
  });
}

int32_t ZENCALL DoIndexBaseGeneration(void* context) {
  // Failure is 1 here, since 0 is the code for a completely written index.
  return guarded(1, [&] { return b::do_generation(library().bases, static_cast<b::GenerationContext*>(context)); });
}

int32_t ZENCALL OpenBase_PASStream(const char* base, const char* name, IStream** stream, TBaseFileInfo* info) {
  TBaseFileInfo local;
  // Cleared before the guarded call, so that the host does not keep an old pointer if the open
  // throws early.
  if (stream) *stream = nullptr;
  return guarded(b::kNotFound,
                 [&] { return b::open_item_stream(library().bases, base, name, stream, info_or(info, local)); });
}

void ZENCALL CloseBase_PASStream(IStream* stream) {
  try {
    b::close_item_stream(stream);
  } catch (...) {
  }
}

int32_t ZENCALL OpenBase_DOSHandle(const char* base, const char* name, intptr_t* handle, TBaseFileInfo* info) {
  TBaseFileInfo local;
  if (handle) *handle = platform::kNoHandle;
  return guarded(b::kNotFound, [&] {
    TBaseFileInfo& i = info_or(info, local);
    platform::File f;
    // The seek is tried only once the open has succeeded, and puts the handle at the item's first
    // byte.
    if (b::open_item(library().bases, base, name, i, f) != b::kDone || !f.seek(i.position)) return b::kNotFound;
    // Tested after the lookup, so info can be filled even without a handle pointer, although the
    // result is still kNotFound. Since release() is not reached, f keeps the file.
    if (!handle) return b::kNotFound;
    *handle = f.release();
    return b::kDone;
  });
}

// Keeps no record of what is open, unlike CloseBase_PASFile, so the host must close each handle
// just once.
void ZENCALL CloseBase_DOSHandle(intptr_t handle) { platform::native_close(handle); }

int32_t ZENCALL OpenBase_PASFile(const char* base, const char* name, ZenBaseFile* file, TBaseFileInfo* info) {
  TBaseFileInfo local;
  // The record starts out as closed, so after a failed open CloseBase_PASFile finds nothing to do.
  if (file) {
    file->handle = platform::kNoHandle;
    file->mode = ZEN_FILE_CLOSED;
    file->flags = 0;
    file->record_size = 1;
  }
  return guarded(b::kNotFound, [&] {
    TBaseFileInfo& i = info_or(info, local);
    platform::File f;
    // A null file stops before the open, so here, unlike in OpenBase_DOSHandle, info is not filled
    // in that case.
    if (!file || b::open_item(library().bases, base, name, i, f) != b::kDone || !f.seek(i.position))
      return b::kNotFound;
    // release() passes the handle to the host; the mode set next is what lets CloseBase_PASFile
    // close it.
    file->handle = f.release();
    file->mode = ZEN_FILE_INPUT;
    return b::kDone;
  });
}

void ZENCALL CloseBase_PASFile(ZenBaseFile* file) {
  // The mode guards against closing twice: the first close sets ZEN_FILE_CLOSED, so a second call
  // returns here.
  if (!file || file->mode != ZEN_FILE_INPUT) return;
  platform::native_close(file->handle);
  file->handle = platform::kNoHandle;
  file->mode = ZEN_FILE_CLOSED;
}

}  // extern "C"
