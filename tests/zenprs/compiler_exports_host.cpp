/*
 * Connects the tests to the library's two plain-function callbacks by way of one global host
 * pointer, as neither callback is given a pointer to the host. Constructing an ExportHost makes
 * the table and registers the info callback, and destroying it undoes both, so only one host may
 * exist at a time.
 */
#include "compiler_exports_host.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include "library.h"
#endif

namespace exports_test {

namespace {

ExportHost* g_host = nullptr;

using InfoFn = void(ZENCALL*)(int32_t, int32_t, int32_t, void*);

bool register_info_callback(InfoFn fn) {
#if defined(_WIN32)
  // SetBreakCallBack belongs to the interpreter's exports; looked up by
  // name so that these tests do not depend on its link-time presence.
  using SetBreak = int32_t(ZENCALL*)(void*, void*, InfoFn);
  HMODULE dll = GetModuleHandleA("zenprs.dll");
  auto set = dll ? reinterpret_cast<SetBreak>(reinterpret_cast<void*>(GetProcAddress(dll, "SetBreakCallBack")))
                 : nullptr;
  if (!set) return false;
  set(nullptr, nullptr, fn);
  return true;
#else
  zenprs::library().interp.set_info_callback(reinterpret_cast<zenprs::InfoCallback>(fn));
  return true;
#endif
}

}  // namespace

ExportHost::ExportHost() {
  g_host = this;
  table = CreateParseObject();
  registered = register_info_callback(&ExportHost::info_callback);
}

ExportHost::~ExportHost() {
  // Unregistering comes first, so that the library can no longer ask for the table while it is
  // being erased.
  register_info_callback(nullptr);
  EraseParseObject(&table);
  g_host = nullptr;
}

void ZENCALL ExportHost::info_callback(int32_t, int32_t, int32_t code, void* record) {
  // The answer goes into the record's first 32-bit slot; other codes leave the record alone.
  if (g_host && record && code == 10100) static_cast<int32_t*>(record)[0] = g_host->table;
}

void ZENCALL ExportHost::compile_callback(int32_t, int32_t, int32_t message, void*) {
  if (!g_host) return;
  g_host->messages.push_back(message);
  if (g_host->on_request) g_host->on_request(message);
}

}  // namespace exports_test
