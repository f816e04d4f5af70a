// OLE variants and wide strings as the libraries exchange them with hosts
// and automation objects.
//
// On win32 the types are the SDK's own (<oaidl.h>, which brings <windows.h>
// with it: files that also include an export header must #undef clashing
// macros such as DeleteFile) and the operations are oleaut32's.
// On posix the same names are declared here with the same layout (16 bytes
// on 32-bit, 24 on 64-bit; a BSTR points just past a 32-bit byte count and
// ends with a 16-bit zero), and the operations are our own.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(_WIN32)

#include <oaidl.h>

#else  // posix stand-in

#include <cstddef>

using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = std::uint32_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LCID = std::uint32_t;
using DISPID = std::int32_t;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = char16_t;  // one UTF-16 unit, as on Windows
using LPOLESTR = OLECHAR*;
using BSTR = OLECHAR*;
using DATE = double;

#define STDMETHODCALLTYPE

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using REFIID = const IID&;

union CY {
  struct {
    std::uint32_t Lo;
    std::int32_t Hi;
  };
  std::int64_t int64;
};

struct DECIMAL {
  std::uint16_t wReserved;
  std::uint8_t scale;
  std::uint8_t sign;
  std::uint32_t Hi32;
  std::uint64_t Lo64;
};

struct SAFEARRAY;
struct IRecordInfo;
struct ITypeInfo;

// COM interfaces: the vtable order is the binary contract.
struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  ~IUnknown() = default;
};

struct tagVARIANT;
typedef struct tagVARIANT VARIANT;
typedef VARIANT VARIANTARG;

struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

struct IDispatch : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count,
                                                  LCID lcid, DISPID* ids) = 0;
  virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags,
                                           DISPPARAMS* params, VARIANT* result,
                                           EXCEPINFO* exception, UINT* arg_error) = 0;

 protected:
  ~IDispatch() = default;
};

struct tagVARIANT {
  union {
    struct {
      VARTYPE vt;
      WORD wReserved1;
      WORD wReserved2;
      WORD wReserved3;
      union {
        std::int64_t llVal;
        LONG lVal;
        std::uint8_t bVal;
        std::int16_t iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        std::uint8_t* pbVal;
        std::int16_t* piVal;
        LONG* plVal;
        std::int64_t* pllVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        CY* pcyVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        void* byref;
        char cVal;
        std::uint16_t uiVal;
        ULONG ulVal;
        std::uint64_t ullVal;
        std::int32_t intVal;
        UINT uintVal;
        DECIMAL* pdecVal;
        char* pcVal;
        std::uint16_t* puiVal;
        ULONG* pulVal;
        std::uint64_t* pullVal;
        std::int32_t* pintVal;
        UINT* puintVal;
        struct {
          void* pvRecord;
          IRecordInfo* pRecInfo;
        };
      };
    };
    DECIMAL decVal;
  };
};

static_assert(sizeof(VARIANT) == 8 + 2 * sizeof(void*), "VARIANT layout");
static_assert(offsetof(VARIANT, dblVal) == 8, "VARIANT payload offset");

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_RECORD = 36,
  VT_CLSID = 72,
  VT_VECTOR = 0x1000,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_RESERVED = 0x8000,
  VT_TYPEMASK = 0x0fff,
};

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

// VariantChangeType flags.
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02

#ifndef S_OK
#define S_OK ((HRESULT)0)
#endif
#ifndef S_FALSE
#define S_FALSE ((HRESULT)1)
#endif
#ifndef E_NOTIMPL
#define E_NOTIMPL ((HRESULT)0x80004001)
#endif
#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002)
#endif
#ifndef E_POINTER
#define E_POINTER ((HRESULT)0x80004003)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005)
#endif
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057)
#endif
#ifndef DISP_E_UNKNOWNINTERFACE
#define DISP_E_UNKNOWNINTERFACE ((HRESULT)0x80020001)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003)
#define DISP_E_PARAMNOTFOUND ((HRESULT)0x80020004)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006)
#define DISP_E_NONAMEDARGS ((HRESULT)0x80020007)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008)
#define DISP_E_EXCEPTION ((HRESULT)0x80020009)
#define DISP_E_OVERFLOW ((HRESULT)0x8002000A)
#define DISP_E_BADINDEX ((HRESULT)0x8002000B)
#define DISP_E_UNKNOWNLCID ((HRESULT)0x8002000C)
#define DISP_E_ARRAYISLOCKED ((HRESULT)0x8002000D)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000E)
#define DISP_E_PARAMNOTOPTIONAL ((HRESULT)0x8002000F)
#define DISP_E_BADCALLEE ((HRESULT)0x80020010)
#define DISP_E_NOTACOLLECTION ((HRESULT)0x80020011)
#endif

#endif  // posix stand-in

namespace platform {

// VariantInit: an empty variant (the whole record zeroed).
void variant_init(VARIANT* v);

// VariantClear: frees what the variant owns (string, interface reference)
// and leaves it empty. Fails with DISP_E_BADVARTYPE on a type it does not
// know, leaving the variant untouched.
HRESULT variant_clear(VARIANT* v);

// VariantCopy: clears dest, then copies src into it (strings duplicated,
// interfaces AddRef'ed; by-reference variants copied as the reference).
HRESULT variant_copy(VARIANT* dest, const VARIANT* src);

// VariantChangeType with the user's default locale; dest may be src.
// The posix stand-in converts between empty, the integer, real and boolean
// types and strings (numbers formatted and parsed as in the "C" locale) and
// copies interfaces to their own type; anything else is DISP_E_TYPEMISMATCH.
HRESULT variant_change_type(VARIANT* dest, const VARIANT* src, std::uint16_t flags, VARTYPE vt);

// SysAllocStringLen: `length` units copied from `text` (zeros when text is
// null) plus the terminator; null when out of memory.
BSTR sys_alloc_string_len(const OLECHAR* text, std::uint32_t length);
// SysAllocString: a copy of a zero-terminated text; null for null.
BSTR sys_alloc_string(const OLECHAR* text);
// SysStringLen: units in the string (0 for null).
std::uint32_t sys_string_len(BSTR text);
// SysFreeString: null is allowed.
void sys_free_string(BSTR text);

// Reference counting of the interface an object variant holds (null allowed).
ULONG dispatch_add_ref(IDispatch* object);
ULONG dispatch_release(IDispatch* object);

// A variant that clears itself: copies are VariantCopy, so a copy of an
// object variant holds its own reference.
class Variant {
 public:
  // Empty variants (the common case in script values) never reach the
  // system calls.
  Variant() noexcept { std::memset(static_cast<void*>(&v_), 0, sizeof v_); }  // VT_EMPTY
  Variant(const Variant& other) : Variant() {
    if (other.v_.vt != VT_EMPTY) assign(other.v_);
  }
  Variant(Variant&& other) noexcept : v_(other.v_) { variant_init(&other.v_); }
  Variant& operator=(const Variant& other) {
    if (this != &other && (other.v_.vt != VT_EMPTY || v_.vt != VT_EMPTY)) assign(other.v_);
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      if (v_.vt != VT_EMPTY) variant_clear(&v_);
      v_ = other.v_;
      variant_init(&other.v_);
    }
    return *this;
  }
  ~Variant() {
    if (v_.vt != VT_EMPTY) variant_clear(&v_);
  }

  // Copies src in (VariantCopy); throws std::bad_alloc when out of memory.
  // A type the copy refuses leaves this variant empty.
  void assign(const VARIANT& src);
  // Takes over what src owns without copying; src becomes empty.
  void take(VARIANT& src) noexcept;
  void clear() noexcept {
    if (v_.vt != VT_EMPTY) variant_clear(&v_);
    variant_init(&v_);
  }

  VARTYPE type() const noexcept { return v_.vt; }
  bool empty() const noexcept { return v_.vt == VT_EMPTY; }
  const VARIANT& get() const noexcept { return v_; }
  VARIANT& get() noexcept { return v_; }

 private:
  VARIANT v_;
};

}  // namespace platform
