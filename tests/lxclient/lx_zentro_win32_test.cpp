// LxClient's COM server under Wine: registration leaves the registry as it
// found it, the type library describes the object's vtable, and a lookup
// client cast registers with a running hub (the hub double) and runs its
// OnInfo script for every text the hub posts.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "cast_host.h"
#include "copydata_window.h"
#include "lx_comm.h"
#include "lx_zentro.h"
#include "lxdoubles_control.h"
#include "script_host.h"

namespace {

using cast_test::CastHost;

// Keys a registration touches, each as "path=exists".
std::vector<std::string> snapshot() {
  // These are paths under HKEY_CLASSES_ROOT. The snapshot records whether each key exists, not
  // what values it holds, so two equal snapshots mean the same keys are present.
  const std::string keys[] = {
      "CLSID\\" + lxdoubles::guid_text(lxclient::kClsidLxZentro),
      lxclient::kProgId,
      "TypeLib\\" + lxdoubles::guid_text(lxclient::kLibId),
      "Interface\\" + lxdoubles::guid_text(lxclient::kIidILxZentro),
  };
  std::vector<std::string> out;
  for (const std::string& k : keys) {
    HKEY key;
    // The handle is valid only if the open succeeds, so it is closed only then.
    const bool exists = RegOpenKeyExA(HKEY_CLASSES_ROOT, k.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (exists) RegCloseKey(key);
    out.push_back(k + (exists ? "=yes" : "=no"));
  }
  return out;
}

// Loads the COM server's module directly and looks up its exported entry points, so a test can
// register and unregister without regsvr32. A failed load leaves all three pointers null. The
// pointers lead into the module, so they are good only while this object lives.
class Server {
 public:
  Server() {
    module_ = LoadLibraryA("LxClient.znx");
    if (!module_) return;
    reg = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(module_, "DllRegisterServer"));
    unreg = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(module_, "DllUnregisterServer"));
    can_unload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(module_, "DllCanUnloadNow"));
  }
  ~Server() {
    if (module_) FreeLibrary(module_);
  }
  HRESULT(STDAPICALLTYPE* reg)() = nullptr;
  HRESULT(STDAPICALLTYPE* unreg)() = nullptr;
  HRESULT(STDAPICALLTYPE* can_unload)() = nullptr;

 private:
  HMODULE module_ = nullptr;
};

// Opens the COM apartment in the constructor and closes it in the destructor. The locals of a test
// body are gone by then, so COM pointers they hold are released while COM is still up.
class ComTest : public ::testing::Test {
 protected:
  ComTest() { CoInitialize(nullptr); }
  ~ComTest() override { CoUninitialize(); }
};

TEST_F(ComTest, RegistrationRoundTripLeavesTheRegistryAsItWas) {
  Server server;
  ASSERT_TRUE(server.reg && server.unreg && server.can_unload);
  const auto before = snapshot();
  ASSERT_EQ(server.reg(), S_OK);
  // Each touched key has to exist now; without this check a registration that did nothing would
  // pass the comparison with the first snapshot.
  for (const auto& k : snapshot()) EXPECT_NE(k.find("=yes"), std::string::npos) << k;
  {
    IDispatch* object = nullptr;
    ASSERT_EQ(CoCreateInstance(lxclient::kClsidLxZentro, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    // S_FALSE means the module is still in use: the object created above is alive. After its
    // Release the same call has to answer S_OK.
    EXPECT_EQ(server.can_unload(), S_FALSE);
    object->Release();
  }
  EXPECT_EQ(server.can_unload(), S_OK);
  ASSERT_EQ(server.unreg(), S_OK);
  EXPECT_EQ(snapshot(), before);
  // Unregistering with the keys already gone has to succeed too, and must not disturb the
  // registry.
  EXPECT_EQ(server.unreg(), S_OK);  // twice: nothing left to remove
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ComTest, TheTypeLibraryDescribesTheVtable) {
  ITypeLib* lib = nullptr;
  // REGKIND_NONE loads the type library from the module without registering it, so this test needs
  // no registration and leaves no keys behind.
  ASSERT_EQ(LoadTypeLibEx(L"LxClient.znx", REGKIND_NONE, &lib), S_OK);
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
  EXPECT_TRUE(IsEqualGUID(attr->guid, lxclient::kLibId));
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->lcid, 1033u);
  // The attributes belong to the type library and go back to it through this call, so attr must
  // not be read afterwards.
  lib->ReleaseTLibAttr(attr);
  ITypeInfo* dispatch = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(lxclient::kIidILxZentro, &dispatch), S_OK);
  // A dual interface: its vtable half is the implemented type -1.
  HREFTYPE ref = 0;
  ITypeInfo* vtable = dispatch;
  // If the reference can't be resolved, vtable stays the same pointer as dispatch. The cleanup at
  // the end compares the two so that one interface isn't released twice.
  if (SUCCEEDED(dispatch->GetRefTypeOfImplType(-1, &ref))) dispatch->GetRefTypeInfo(ref, &vtable);
  // The rows stand in vtable order, because the loop matches row i with function i. ClientInfo
  // takes two rows with the same id 5: the getter and the setter differ in their kind and slot.
  const struct {
    const wchar_t* name;
    MEMBERID id;
    INVOKEKIND kind;
    int slot;  // after the seven IUnknown and IDispatch slots
  } expected[] = {{L"Info", 1, INVOKE_FUNC, 0},           {L"SetOwner", 2, INVOKE_FUNC, 1},
                  {L"ClientInfo", 5, INVOKE_PROPERTYGET, 2}, {L"ClientInfo", 5, INVOKE_PROPERTYPUT, 3},
                  {L"Register", 4, INVOKE_FUNC, 4},       {L"UnRegister", 6, INVOKE_FUNC, 5}};
  TYPEATTR* type = nullptr;
  ASSERT_EQ(vtable->GetTypeAttr(&type), S_OK);
  EXPECT_TRUE((type->wTypeFlags & TYPEFLAG_FDUAL) != 0);
  const int own = type->cFuncs;
  vtable->ReleaseTypeAttr(type);
  // This has to be an assertion that stops the test: the loop below uses the function count as an
  // index into the six expected rows.
  ASSERT_EQ(own, 6);
  for (int i = 0; i < own; ++i) {
    FUNCDESC* f = nullptr;
    ASSERT_EQ(vtable->GetFuncDesc(i, &f), S_OK);
    BSTR name = nullptr;
    vtable->GetDocumentation(f->memid, &name, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::wstring(name ? name : L""), expected[i].name);
    EXPECT_EQ(f->memid, expected[i].id) << i;
    EXPECT_EQ(f->invkind, expected[i].kind) << i;
    // oVft is a byte offset, not a slot number. Register has slot 4, so with 4-byte pointers it is
    // expected at (7 + 4) * 4 = 44.
    EXPECT_EQ(f->oVft, static_cast<SHORT>((7 + expected[i].slot) * sizeof(void*))) << i;
    SysFreeString(name);
    vtable->ReleaseFuncDesc(f);
  }
  if (vtable != dispatch) vtable->Release();
  dispatch->Release();
  lib->Release();
}

// The doubles' hub, made here and published as the active hub.
class RunningHub {
 public:
  // Sets up in a fixed order: clear the doubles' state, register their classes, create the hub,
  // then publish it. If creation fails, hub stays null and cookie_ stays 0, and the destructor
  // skips the matching steps.
  RunningHub() {
    lxdoubles::reset();
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir = path;
    // Keeps the last backslash, so "C:\t\a.exe" becomes "C:\t\" and a file name can be appended
    // directly. Without a backslash, npos + 1 wraps to 0 and the whole text is erased.
    dir.erase(dir.find_last_of('\\') + 1);
    lxdoubles::register_classes(dir + "LxDoubles.dll");
    if (FAILED(CoCreateInstance(lxdoubles::kHubClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&hub))))
      return;
    // A strong registration makes the active object table hold its own reference to the hub. That
    // reference is dropped by the revoke in the destructor, for which the cookie is kept.
    RegisterActiveObject(hub, lxdoubles::kHubClsid, ACTIVEOBJECT_STRONG, &cookie_);
  }
  ~RunningHub() {
    // Revoke comes before Release, so the hub can't be found as the active object while it is
    // being let go. The registry entries and the doubles' state follow once both references are
    // dropped.
    if (cookie_) RevokeActiveObject(cookie_, nullptr);
    if (hub) hub->Release();
    lxdoubles::unregister_class(lxdoubles::kHubProgId, lxdoubles::kHubClsid);
    for (const auto& c : lxdoubles::kPlugIns) lxdoubles::unregister_class(c.prog_id, c.clsid);
    lxdoubles::reset();
  }
  // PostInfo through the late-bound side, as LxServer's lookup reaches it.
  void post(const wchar_t* text) {
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"PostInfo")};
    ASSERT_EQ(hub->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(text);
    // One positional argument and no named ones. The argument stays owned by this method and is
    // cleared after the call.
    DISPPARAMS params{&arg, nullptr, 1, 0};
    EXPECT_EQ(hub->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    VariantClear(&arg);
  }
  long clients() { return lxdoubles::hub_clients(hub); }

  IDispatch* hub = nullptr;

 private:
  DWORD cookie_ = 0;
};

// Runs the whole path in one process: the cast's start registers a client with the hub, a posted
// text comes back through the callback, and the script's output arrives at the debugger window.
// The inner block ends before the server is unregistered, so the hub and the cast are gone by
// then.
TEST_F(ComTest, ALookupClientCastRegistersWithTheRunningHubAndRunsOnInfo) {
  Server server;
  ASSERT_EQ(server.reg(), S_OK);
  {
    RunningHub hub;
    ASSERT_NE(hub.hub, nullptr);
    CastHost host;
    cast_test::ScriptHost scripts(CastHost::kMovie);
    zentest::CopyDataWindow debugger("TfrmMess", "Debugger");
    LXCAST* c = host.make_client();
    ASSERT_NE(c, nullptr);
    TCodeObject* code = nullptr;
    CreateParseModule(c->Owner, "procedure(_Info : string);\r\nbegin\r\n  debugprint(\"looked up \" + _Info)\r\nend.",
                      &code, CastHost::kMovie, CastHost::kScore);
    // Event -1 is OnInfo. The handler is set before the start, so it is in place when the first
    // text can arrive.
    c->lpVtbl->SetEventCode(c, -1, code);
    const LXMESSAGE start = cast_test::message(LXMSG_START);
    c->lpVtbl->PlayMessage(c, &start);
    c->lpVtbl->CallMethod(c, 501);  // connected already: registers once
    EXPECT_EQ(hub.clients(), 1);
    hub.post(L"lexicon");
    std::vector<std::string> printed;
    // Going through c_str cuts the bytes at the first null, so a terminator sent with the text
    // doesn't spoil the comparison.
    for (const auto& m : debugger.received()) printed.push_back(m.bytes.c_str());
    EXPECT_EQ(printed, std::vector<std::string>{"looked up lexicon"});
    const LXMESSAGE stop = cast_test::message(LXMSG_STOP);
    EXPECT_EQ(c->lpVtbl->PlayMessage(c, &stop), 1);
    // The stop has to take the client off the hub, not just release the object on the cast's side.
    EXPECT_EQ(hub.clients(), 0);
    host.free(c);
  }
  server.unreg();
}

}  // namespace

namespace {

std::string exe_dir() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir = path;
  return dir.erase(dir.find_last_of('\\') + 1);
}

// HKLM "ProgramFilesDir" set to a folder of the test, put back afterwards.
class ProgramsFolder {
 public:
  // The old value is read before the new one is written; the other way round the destructor would
  // put the test's own folder back.
  explicit ProgramsFolder(const std::string& folder) {
    had_ = read(saved_);
    write(folder);
  }
  ~ProgramsFolder() {
    if (had_) write(saved_);
  }

 private:
  static constexpr char kKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
  static bool read(std::string& value) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char buffer[MAX_PATH + 1] = {};
    // The buffer is zeroed and one byte longer than the size passed in. A stored value without a
    // terminator therefore still ends in a null when it is copied to the string.
    DWORD size = MAX_PATH;
    const bool ok = RegQueryValueExA(key, "ProgramFilesDir", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                                     &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    value = buffer;
    return ok;
  }
  static void write(const std::string& value) {
    lxdoubles::write_sz(HKEY_LOCAL_MACHINE, kKey, "ProgramFilesDir", value);
  }
  bool had_ = false;
  std::string saved_;
};

TEST_F(ComTest, WithNoHubTheClientStartsTheServerFromTheProgramsFolderAndRegisters) {
  Server server;
  ASSERT_EQ(server.reg(), S_OK);
  lxdoubles::reset();
  ASSERT_TRUE(lxdoubles::register_classes(exe_dir() + "LxDoubles.dll"));
  // The programs folder ends with a backslash: the path has no doubled one.
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string programs = std::string(temp) + "lxclient-programs\\";
  CreateDirectoryA(programs.c_str(), nullptr);
  CreateDirectoryA((programs + "Norvale").c_str(), nullptr);
  CreateDirectoryA((programs + "Norvale\\Lexitip").c_str(), nullptr);
  const std::string program = programs + "Norvale\\Lexitip\\LxServer.exe";
  ASSERT_TRUE(CopyFileA((exe_dir() + "HubStandIn.exe").c_str(), program.c_str(), FALSE));
  HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, "LxClientHubStandInQuit");
  // CreateEventA opens an event of that name if one exists and then ignores the initial state
  // asked for, so a signal left from before is cleared here.
  ResetEvent(quit);
  {
    ProgramsFolder folder(programs);
    ASSERT_EQ(lxdoubles::active_hub_clients(), -1);  // no hub yet
    CastHost host;
    LXCAST* c = host.make_client();
    ASSERT_NE(c, nullptr);
    const LXMESSAGE start = cast_test::message(LXMSG_START);
    c->lpVtbl->PlayMessage(c, &start);
    EXPECT_EQ(lxdoubles::active_hub_clients(), 1);
    const LXMESSAGE stop = cast_test::message(LXMSG_STOP);
    EXPECT_EQ(c->lpVtbl->PlayMessage(c, &stop), 1);
    EXPECT_EQ(lxdoubles::active_hub_clients(), 0);
    host.free(c);
  }
  // The signal comes after the cast is freed and before the deletion, because a program file can't
  // be deleted while it runs.
  SetEvent(quit);
  CloseHandle(quit);
  // The process may need a moment to end, so deletion is tried up to 50 times with 100 ms between
  // tries, about five seconds at most.
  for (int i = 0; i < 50 && !DeleteFileA(program.c_str()); ++i) Sleep(100);
  // RemoveDirectoryA takes away empty folders only, so the program goes first and the folders
  // follow from the innermost outwards.
  RemoveDirectoryA((programs + "Norvale\\Lexitip").c_str());
  RemoveDirectoryA((programs + "Norvale").c_str());
  RemoveDirectoryA(programs.c_str());
  lxdoubles::unregister_class(lxdoubles::kHubProgId, lxdoubles::kHubClsid);
  for (const auto& k : lxdoubles::kPlugIns) lxdoubles::unregister_class(k.prog_id, k.clsid);
  lxdoubles::reset();
  server.unreg();
}

}  // namespace
