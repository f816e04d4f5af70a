// Counts what this program's operator new hands out, the posix stand-in for
// a module's own memory manager.
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/memory.h"

namespace {
std::atomic<std::int64_t> g_allocated{0};

// Size 0 becomes 1 because malloc(0) may return null, which operator new would take for a failure.
// The usable size is counted, since counted_free() can ask for the same figure again from the
// pointer alone.
void* counted_alloc(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (p) g_allocated.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}

void counted_free(void* p) {
  if (!p) return;
  // Ask for the size before free(); afterwards the block must not be touched.
  g_allocated.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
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
// The size passed in is ignored: the usable size was added, so that is what must come off.
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace platform {

// A count below zero reads as 0 instead of wrapping to a huge value.
std::uint64_t allocated_bytes() {
  std::int64_t n = g_allocated.load(std::memory_order_relaxed);
  return n > 0 ? static_cast<std::uint64_t>(n) : 0;
}

std::uint64_t available_virtual_bytes() {
  // The address-space limit (or the user half of a 64-bit space) less what
  // the process has mapped.
  std::uint64_t limit = std::uint64_t{1} << 47;
  rlimit rl;
  if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) limit = rl.rlim_cur;
  std::uint64_t used = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    unsigned long pages = 0;
    // The first field is the total mapped size in pages.
    if (std::fscanf(f, "%lu", &pages) == 1) used = std::uint64_t{pages} * 4096;
    std::fclose(f);
  }
  // Clamped, as the unsigned difference would wrap.
  return used < limit ? limit - used : 0;
}

}  // namespace platform
