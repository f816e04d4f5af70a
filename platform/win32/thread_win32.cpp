#include <windows.h>

#include <new>

#include "platform/thread.h"

namespace platform {
namespace {

// A thread that has left its entry parks inside the system: it signals
// `done` and waits for `release` in one call, so it never executes this
// module's code again unless the module lets it. The module lets it go on
// the starting (main) thread at the next start, where the module is surely
// loaded; while the module unloads it ends the parked thread instead. A
// thread that kept the module loaded (as one holding a reference would)
// would let callbacks run on after the host's last FreeLibrary.
struct Started {
  HANDLE thread;
  HANDLE done;     // manual-reset: left entry
  HANDLE release;  // manual-reset: may return
  bool released;
};

// Plain data, no destructor: still valid while the module's other static
// objects are destroyed at unload. Used by the starting thread only.
constexpr int kMaxStarted = 16;
Started g_started[kMaxStarted];
int g_count = 0;

struct Start {
  ThreadEntry entry;
  void* context;
  HANDLE done;
  HANDLE release;
};

DWORD WINAPI thread_main(LPVOID p) {
  Start start = *static_cast<Start*>(p);
  delete static_cast<Start*>(p);
  start.entry(start.context);
  SignalObjectAndWait(start.done, start.release, INFINITE, FALSE);
  return 0;
}

void forget(int i) {
  CloseHandle(g_started[i].thread);
  CloseHandle(g_started[i].done);
  CloseHandle(g_started[i].release);
  g_started[i] = g_started[--g_count];
}

// Lets parked threads return and end, waiting (briefly) until they have.
void reap() {
  for (int i = g_count - 1; i >= 0; --i) {
    Started& s = g_started[i];
    if (!s.released) {
      if (WaitForSingleObject(s.done, 0) != WAIT_OBJECT_0) continue;
      SetEvent(s.release);
      s.released = true;
    }
    if (WaitForSingleObject(s.thread, 1000) == WAIT_OBJECT_0) forget(i);
  }
}

}  // namespace

bool start_detached_thread(ThreadEntry entry, void* context) {
  reap();
  if (g_count == kMaxStarted) return false;
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Start* start = (done && release) ? new (std::nothrow) Start{entry, context, done, release} : nullptr;
  HANDLE thread = start ? CreateThread(nullptr, 0, thread_main, start, 0, nullptr) : nullptr;
  if (!thread) {
    delete start;
    if (done) CloseHandle(done);
    if (release) CloseHandle(release);
    return false;
  }
  g_started[g_count++] = Started{thread, done, release, false};
  return true;
}

void end_detached_threads(unsigned timeout_ms) {
  const DWORD start = GetTickCount();
  while (g_count > 0) {
    Started& s = g_started[g_count - 1];
    // A released thread is on its way out through the system already.
    if (!s.released) {
      const DWORD spent = GetTickCount() - start;
      WaitForSingleObject(s.done, spent < timeout_ms ? timeout_ms - spent : 0);
      // Parked (or, past the time-out, stuck): its code is about to go.
      TerminateThread(s.thread, 0);
    }
    forget(g_count - 1);
  }
}

void set_current_thread_priority(int level) {
  static const int kPriorities[] = {
      THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL,
      THREAD_PRIORITY_NORMAL,       THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
      THREAD_PRIORITY_TIME_CRITICAL};
  if (level < 0 || level > 6) return;
  SetThreadPriority(GetCurrentThread(), kPriorities[level]);
}

bool process_is_ending() {
  using Query = BOOLEAN(WINAPI*)();
  static const Query query = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<Query>(GetProcAddress(ntdll, "RtlDllShutdownInProgress")) : nullptr;
  }();
  return query && query();
}

}  // namespace platform
