// createoleobject and getactiveoleobject against a small automation server
// of this test program: its class is registered in the prefix's registry
// under a programmatic identifier and its class object with COM.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <map>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace zenprs::testing {
namespace {

// {6F1B2C3D-4E5F-4A6B-9C7D-8E9FA0B1C2D3}
const CLSID kServerClass = {0x6f1b2c3d, 0x4e5f, 0x4a6b, {0x9c, 0x7d, 0x8e, 0x9f, 0xa0, 0xb1, 0xc2, 0xd3}};
// The scripts below spell this identifier out in their own text, so a change here has to be made
// there as well.
const char kProgId[] = "ZenTest.Server";
// Must stay the text form of kServerClass. The registry leads from the programmatic identifier to
// this text, and COM then looks for a class object registered under that same identifier.
const char kClassText[] = "{6F1B2C3D-4E5F-4A6B-9C7D-8E9FA0B1C2D3}";

// Keeps the low byte of each character, which is enough for the ASCII names and values used here.
// A null pointer gives an empty text.
std::string narrow(const OLECHAR* w) {
  std::string s;
  for (; w && *w; ++w) s += static_cast<char>(*w);
  return s;
}

std::string text_of(const VARIANT& v) {
  VARIANT t;
  VariantInit(&t);
  // Converts into a second variant, so the caller's argument keeps its type. A value with no text
  // form is logged as "?" instead of stopping the call.
  if (FAILED(VariantChangeType(&t, const_cast<VARIANT*>(&v), 0, VT_BSTR))) return "?";
  std::string s = narrow(t.bstrVal);
  // Frees the converted string, so the copy above has to be taken first.
  VariantClear(&t);
  return s;
}

// Members: Name (property), Join (method, any arguments), Value (DISPID 0),
// Fail (raises an exception with its own description).
class Server : public IDispatch {
 public:
  // One line for each Invoke, with its id, flags and arguments as they arrived. Name lookups leave
  // no line.
  std::vector<std::string> calls;
  std::string name = "start";

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IDispatch) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IDispatch*>(this);
    // The caller of QueryInterface owns a reference and must release it; the count checked at the
    // end of a run depends on this.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  // Reaching zero deletes nothing, because servers are fixture members or locals. The count exists
  // only to be compared.
  ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&refs_); }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* id) override {
    // The lookup is exact and the keys are lower case, so a name must arrive in lower case to be
    // found. Only the first name is resolved; names of arguments are not looked at.
    static const std::map<std::string, DISPID> ids = {{"name", 5}, {"join", 6}, {"value", 0}, {"fail", 7}};
    auto it = ids.find(narrow(names[0]));
    if (it == ids.end()) return DISP_E_UNKNOWNNAME;
    *id = it->second;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                                   EXCEPINFO* e, UINT*) override {
    std::string line = "invoke " + std::to_string(id) + " flags " + std::to_string(flags);
    // The id in brackets is the one a named argument carries, and -99 marks a positional argument,
    // so the log shows which way the engine passed each value.
    for (UINT i = 0; i < p->cArgs; ++i)
      line += " [" + std::to_string(p->cNamedArgs > i ? p->rgdispidNamedArgs[i] : -99) + "]=" + text_of(p->rgvarg[i]);
    calls.push_back(line);
    if (id == 7) {
      // The code and description travel in the exception record, and DISP_E_EXCEPTION tells the
      // caller to read them there. The caller then owns the description string and frees it.
      e->wCode = 42;
      e->bstrDescription = SysAllocString(L"the server refuses");
      return DISP_E_EXCEPTION;
    }
    if (id == 5 && flags == DISPATCH_PROPERTYPUT) name = text_of(p->rgvarg[0]);
    // The result pointer may be null when the caller wants no value. Id 0 succeeds without setting
    // a result.
    if (result && (id == 5 || id == 6)) {
      std::string joined = id == 5 ? name : "";
      for (UINT i = 0; id == 6 && i < p->cArgs; ++i) joined += (i ? "+" : "") + text_of(p->rgvarg[i]);
      std::wstring w(joined.begin(), joined.end());
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocString(w.c_str());
    }
    return S_OK;
  }
  LONG references() const { return refs_; }

 private:
  // Starts at 1 for the owner of the object, so a balanced run ends at 1 again and not at 0.
  LONG refs_ = 1;
};

// Hands out the one Server it was given instead of making new ones, so a test can read afterwards
// what the script did to it. Its counts are constants because the fixture decides how long it
// lives.
class Factory : public IClassFactory {
 public:
  explicit Factory(Server& s) : server_(s) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IClassFactory) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    // QueryInterface adds the reference that the creating caller gives back later.
    return server_.QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  Server& server_;
};

class Automation : public EngineTest {
 protected:
  Automation() : factory(server) {
    // COM has to be initialised on this thread before the class object can be registered below.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HKEY key;
    if (RegCreateKeyA(HKEY_CLASSES_ROOT, (std::string(kProgId) + "\\CLSID").c_str(), &key) == ERROR_SUCCESS) {
      RegSetValueA(key, nullptr, REG_SZ, kClassText, sizeof kClassText - 1);
      RegCloseKey(key);
    }
    // With multiple use, a local server registration also answers requests from this same process,
    // and one factory can serve several creations.
    CoRegisterClassObject(kServerClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &class_cookie);
  }
  ~Automation() override {
    CoRevokeClassObject(class_cookie);
    // The subkey goes first, since a key that still has subkeys cannot be deleted by this call.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (std::string(kProgId) + "\\CLSID").c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, kProgId);
    CoUninitialize();
  }
  Outcome outcome_of(const std::string& body) {
    EngineCode code = compile("var o : oleobject;\nbegin\n" + body + "\nend.", true);
    return run(code.get());
  }
  // Declared before the factory, which keeps a reference to it and is therefore destroyed first.
  Server server;
  Factory factory;
  DWORD class_cookie = 0;
};

TEST_F(Automation, CreatedObjectsTakePropertiesAndCallsWithArgumentsInScriptOrder) {
  EXPECT_EQ(output_of("var o : oleobject;\nbegin\no := createoleobject(\"ZenTest.Server\");\n"
                      "zp.debugprint(o.name); o.name := \"changed\"; zp.debugprint(o.name);\n"
                      "zp.debugprint(o.join(\"a\", 2, 3.5))\nend."),
            "start|changed|a+2+3.5");
  EXPECT_EQ(server.name, "changed");
  ASSERT_FALSE(server.calls.empty());
  // Flag 1 is a method call. All three arguments came as named ones with ids 0, 1 and 2, which
  // keeps script order; positional arguments would show -99.
  EXPECT_EQ(server.calls.back(), "invoke 6 flags 1 [0]=a [1]=2 [2]=3.5");
  EXPECT_EQ(server.references(), 1);  // the run gave back every reference
}

TEST_F(Automation, TheActiveObjectIsAttachedTo) {
  Server active;
  active.name = "running";
  DWORD cookie = 0;
  // A strong registration holds its own reference to a local object, so it must be revoked before
  // this test returns. The name "running" tells this server from the fixture's, which says
  // "start".
  ASSERT_EQ(RegisterActiveObject(&active, kServerClass, ACTIVEOBJECT_STRONG, &cookie), S_OK);
  const std::string out =
      output_of("var o : oleobject;\nbegin\no := getactiveoleobject(\"ZenTest.Server\"); zp.debugprint(o.name)\nend.");
  // The script's output is stored first, so that the revocation takes place before any check.
  RevokeActiveObject(cookie, nullptr);
  EXPECT_EQ(out, "running");
}

struct FailureCase {
  const char* body;
  std::int32_t code;
  const char* message;  // null: any text
};

class AutomationFailures : public Automation, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AutomationFailures, EndTheRun) {
  const Outcome o = outcome_of(GetParam().body);
  EXPECT_EQ(o.result, 100);
  EXPECT_EQ(o.code, GetParam().code);
  if (GetParam().message)
    EXPECT_EQ(o.message, GetParam().message);
  else
    EXPECT_FALSE(o.message.empty());
}

// The code comes from a different place in each row: -2147352570 is DISP_E_UNKNOWNNAME from the
// failed name lookup, 42 is the server's own wCode, and 1013 is the engine's answer to calling the
// member with DISPID 0.
const FailureCase kFailures[] = {
    {"o := createoleobject(\"ZenTest.NoSuchServer\")", 0, nullptr},
    {"o := getactiveoleobject(\"ZenTest.Server\")", 0, nullptr},  // none registered as active
    {"o := createoleobject(\"ZenTest.Server\"); o.missing()", -2147352570, "Unknown name"},
    {"o := createoleobject(\"ZenTest.Server\"); o.value(1)", 1013, "Invalid method"},
    {"o := createoleobject(\"ZenTest.Server\"); o.fail()", 42, "the server refuses"},
};

INSTANTIATE_TEST_SUITE_P(Table, AutomationFailures, ::testing::ValuesIn(kFailures));

}  // namespace
}  // namespace zenprs::testing
