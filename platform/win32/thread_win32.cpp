#include <windows.h>

#include <new>

#include "platform/thread.h"

namespace platform {
namespace {

struct Start {
  ThreadEntry entry;
  void* context;
  HMODULE module;
};

DWORD WINAPI thread_main(LPVOID p) {
  Start start = *static_cast<Start*>(p);
  delete static_cast<Start*>(p);
  start.entry(start.context);
  // Drops the reference taken at start and ends the thread without returning
  // into code that may have been unmapped meanwhile.
  if (start.module) FreeLibraryAndExitThread(start.module, 0);
  return 0;
}

}  // namespace

bool start_detached_thread(ThreadEntry entry, void* context) {
  Start* start = new (std::nothrow) Start{entry, context, nullptr};
  if (!start) return false;
  // Pins the module that holds this code for the thread's lifetime.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&thread_main), &start->module)) {
    start->module = nullptr;
  }
  HANDLE thread = CreateThread(nullptr, 0, thread_main, start, 0, nullptr);
  if (!thread) {
    if (start->module) FreeLibrary(start->module);
    delete start;
    return false;
  }
  CloseHandle(thread);
  return true;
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
