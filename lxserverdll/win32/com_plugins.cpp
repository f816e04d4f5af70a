// Plug-ins as COM automation objects: listed under HKEY_LOCAL_MACHINE by
// programmatic identifier, created in or out of process, and asked through
// IDispatch by name with eight by-reference arguments.
#include <objbase.h>
#include <oleauto.h>

#include <string>

#include "glue.h"

namespace lxserverdll::win32 {
namespace {

constexpr char kPlugInsKey[] = "Software\\Norvale\\Lexitip\\PlugIns";

// Appends the code as eight hex digits: 0x80004005 with "plug-in call failed" gives "plug-in call
// failed (80004005)".
std::string describe(HRESULT hr, const char* what) {
  char buffer[32];
  wsprintfA(buffer, " (%08lX)", static_cast<unsigned long>(hr));
  return std::string(what) + buffer;
}

[[noreturn]] void fail(HRESULT hr, const char* what) {
  throw plugins::PlugInError(static_cast<std::int32_t>(hr), describe(hr, what));
}

// The first conversion call only measures and the second fills the buffer. Because the length is
// passed explicitly, the count includes no terminator. Text that cannot be converted comes back
// empty.
std::wstring widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

// SysStringLen gives 0 for a null BSTR, so null and empty both return an empty string.
std::string narrow(BSTR text) {
  const int length = static_cast<int>(SysStringLen(text));
  if (length == 0) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text, length, &out[0], n, nullptr, nullptr);
  return out;
}

// Variants cleared on every way out.
struct Variants {
  // n must not exceed the six places of v. Initialising them at once lets the destructor clear
  // them even if nothing was stored.
  explicit Variants(int n) : count(n) {
    for (int i = 0; i < count; ++i) VariantInit(&v[i]);
  }
  ~Variants() {
    for (int i = 0; i < count; ++i) VariantClear(&v[i]);
  }
  Variants(const Variants&) = delete;
  Variants& operator=(const Variants&) = delete;
  VARIANT v[6];
  int count;
};

// Converts into a separate variant and leaves the plug-in's value as it was. A number is accepted
// too, so an integer 42 becomes "42"; a value with no string form throws.
std::string to_text(VARIANT& value) {
  Variants converted(1);
  HRESULT hr = VariantChangeType(&converted.v[0], &value, 0, VT_BSTR);
  if (FAILED(hr)) fail(hr, "plug-in text is not a string");
  return narrow(V_BSTR(&converted.v[0]));
}

// Owns one reference to the automation object: the constructor takes over the caller's without
// adding another, and the destructor gives it back. Copying is disabled because two copies would
// release it twice.
class ComPlugIn final : public plugins::PlugIn {
 public:
  explicit ComPlugIn(IDispatch* dispatch) : dispatch_(dispatch) {}
  ~ComPlugIn() override { dispatch_->Release(); }
  ComPlugIn(const ComPlugIn&) = delete;
  ComPlugIn& operator=(const ComPlugIn&) = delete;

  bool handle_app(std::uint32_t window, std::int32_t kind, std::int32_t x, std::int32_t y,
                  plugins::Texts& texts) override {
    // GetIDsOfNames takes non-const strings, hence a local array instead of a literal.
    OLECHAR name[] = L"HandleApp";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) fail(hr, "plug-in has no HandleApp");

    // The arguments below point into ints and vars, so both must stay alive until Invoke returns.
    LONG ints[4] = {static_cast<LONG>(window), kind, x, y};
    Variants vars(5);  // the four texts (Ident1, Word, Ident3, Info), then the result
    for (int i = 0; i < 4; ++i) {
      V_VT(&vars.v[i]) = VT_BSTR;
      // The plug-in receives real empty strings, not empty variants. If an allocation fails, the
      // destructor of vars frees the earlier ones.
      V_BSTR(&vars.v[i]) = SysAllocString(L"");
      if (!V_BSTR(&vars.v[i])) fail(E_OUTOFMEMORY, "out of memory");
    }
    // Arguments travel right to left.
    VARIANTARG args[8];
    // For i = 0 the window goes to args[7] and Ident1 to args[3]; for i = 3 y goes to args[4] and
    // Info to args[0]. Read from the end, that is window, kind, x, y, Ident1, Word, Ident3, Info.
    // The entries in args only borrow, so they are not cleared.
    for (int i = 0; i < 4; ++i) {
      VariantInit(&args[7 - i]);
      V_VT(&args[7 - i]) = VT_I4 | VT_BYREF;
      V_I4REF(&args[7 - i]) = &ints[i];
      VariantInit(&args[3 - i]);
      V_VT(&args[3 - i]) = VT_VARIANT | VT_BYREF;
      V_VARIANTREF(&args[3 - i]) = &vars.v[i];
    }
    DISPPARAMS params = {args, nullptr, 8, 0};
    EXCEPINFO error = {};
    UINT bad_arg = 0;
    VARIANT& result = vars.v[4];
    hr = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                           &params, &result, &error, &bad_arg);
    // The caller owns the strings in EXCEPINFO. They are freed before the result is tested so that
    // the throwing path does not leak them; null is accepted.
    SysFreeString(error.bstrSource);
    SysFreeString(error.bstrDescription);
    SysFreeString(error.bstrHelpFile);
    if (FAILED(hr)) fail(hr, "plug-in call failed");

    Variants answered(1);
    // Conversion lets a plug-in answer with a number as well: zero becomes VARIANT_FALSE, other
    // values VARIANT_TRUE.
    hr = VariantChangeType(&answered.v[0], &result, 0, VT_BOOL);
    if (FAILED(hr)) fail(hr, "plug-in answer is not a boolean");
    if (V_BOOL(&answered.v[0]) == VARIANT_FALSE) return false;

    // Reached only for a true answer. A text that fails to convert throws with the earlier ones
    // already assigned, which is why ask_plugins passes a temporary.
    texts.ident1 = to_text(vars.v[0]);
    texts.word = to_text(vars.v[1]);
    texts.ident3 = to_text(vars.v[2]);
    texts.info = to_text(vars.v[3]);
    return true;
  }

 private:
  IDispatch* dispatch_;
};

class ComEnvironment final : public plugins::Environment {
 public:
  // COM is set up here, by the thread that creates plug-ins, rather than
  // when the library is mapped: the keyboard hook maps it into every
  // process with keyboard input, whose threads are not ours to initialise.
  void begin() override {
    // COM already set up on this thread reports S_FALSE, which counts as success and also needs
    // its own CoUninitialize. A real failure must not be balanced, so the outcome is remembered.
    HRESULT hr = CoInitialize(nullptr);
    initialised_ = SUCCEEDED(hr);
  }
  // Must run on the thread that called begin(), since COM set-up belongs to a thread.
  void end() override {
    if (initialised_) CoUninitialize();
    initialised_ = false;
  }

  std::optional<std::vector<std::optional<std::string>>> listed() override {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPlugInsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
      return std::nullopt;
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
      std::string name(256, '\0');
      LONG rc;
      for (;;) {
        DWORD length = static_cast<DWORD>(name.size());
        rc = RegEnumValueA(key, i, &name[0], &length, nullptr, nullptr, nullptr, nullptr);
        // A name that does not fit is read again at the same index with four times the room: 256,
        // 1024, 4096, 16384, then 65536 bytes, where growing stops.
        if (rc == ERROR_MORE_DATA && name.size() < 65536) {
          name.resize(name.size() * 4);
          continue;
        }
        // On success length no longer counts the terminator, so this trims the buffer to the name
        // itself.
        if (rc == ERROR_SUCCESS) name.resize(length);
        break;
      }
      // The end of the list arrives as an error code too; another failure also stops here and
      // keeps the names read so far.
      if (rc != ERROR_SUCCESS) break;
      names.push_back(std::move(name));
    }
    std::vector<std::optional<std::string>> ids;
    ids.reserve(names.size());
    // An unreadable value still takes its place as nullopt, so positions match the registry order.
    for (const std::string& name : names) ids.push_back(read_string(key, name));
    RegCloseKey(key);
    return ids;
  }

  std::unique_ptr<plugins::PlugIn> create(const std::string& prog_id) override {
    const std::wstring wide = widen(prog_id);
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(wide.c_str(), &clsid);
    if (FAILED(hr)) fail(hr, "invalid class string");
    IUnknown* unknown = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                          reinterpret_cast<void**>(&unknown));
    if (FAILED(hr)) fail(hr, "plug-in cannot be created");
    IDispatch* dispatch = nullptr;
    hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    // Dropped before the test, so the first reference is gone whether or not IDispatch was
    // obtained. The dispatch reference passes to ComPlugIn.
    unknown->Release();
    if (FAILED(hr)) fail(hr, "plug-in is not an automation object");
    return std::make_unique<ComPlugIn>(dispatch);
  }

 private:
  static std::optional<std::string> read_string(HKEY key, const std::string& name) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
      return std::nullopt;
    // Expandable strings are accepted, but their variables are not expanded.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    std::string data(size, '\0');
    if (size > 0 && RegQueryValueExA(key, name.c_str(), nullptr, &type,
                                     reinterpret_cast<BYTE*>(&data[0]), &size) != ERROR_SUCCESS)
      return std::nullopt;
    // The second query sets size to the bytes actually stored, which can be fewer than first
    // reported.
    data.resize(size);
    // A stored string may or may not carry its terminator.
    const std::size_t end = data.find('\0');
    if (end != std::string::npos) data.resize(end);
    return data;
  }

  bool initialised_ = false;
};

}  // namespace

plugins::Environment& com_environment() {
  static ComEnvironment environment;
  return environment;
}

}  // namespace lxserverdll::win32
