// Each module that links this file counts what its own operator new hands
// out, which is what "bytes allocated by the library" means for a DLL with
// its own static C++ runtime.
#include <windows.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/memory.h"

namespace {
std::atomic<std::int64_t> g_allocated{0};

void* counted_alloc(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (p) g_allocated.fetch_add(static_cast<std::int64_t>(_msize(p)), std::memory_order_relaxed);
  return p;
}

void counted_free(void* p) {
  if (!p) return;
  g_allocated.fetch_sub(static_cast<std::int64_t>(_msize(p)), std::memory_order_relaxed);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = counted_alloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_alloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted_alloc(size); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace platform {

std::uint64_t allocated_bytes() {
  std::int64_t n = g_allocated.load(std::memory_order_relaxed);
  return n > 0 ? static_cast<std::uint64_t>(n) : 0;
}

std::uint64_t available_virtual_bytes() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return status.ullAvailVirtual;
}

}  // namespace platform
