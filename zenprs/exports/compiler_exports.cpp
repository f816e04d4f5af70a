// Compiler exports: global-variable tables, code objects, compiling,
// constants and saved code.
#include <exception>
#include <string>

#include "code/code.h"
#include "compiler/constants.h"
#include "compiler_iface/compile_calls.h"
#include "interp/host_values.h"
#include "interp/value.h"
#include "library.h"
#include "platform/variant.h"
#include "savedcode/com_stream.h"
#include "savedcode/saved_code.h"
#include "zenprs.h"

using zenprs::CodeObject;
using zenprs::library;
namespace savedcode = zenprs::savedcode;

namespace {

// The host's handle is the object's address itself; the cast looks nothing up and checks nothing.
CodeObject* as_code(TCodeObject* c) { return reinterpret_cast<CodeObject*>(c); }
TCodeObject* as_handle(CodeObject* c) { return reinterpret_cast<TCodeObject*>(c); }

zenprs::CompileCall call_of(int32_t movie, int32_t score, TCompileCallBack callback, uint8_t globals) {
  zenprs::CompileCall call;
  call.movie = movie;
  call.score = score;
  call.host = reinterpret_cast<zenprs::CompileCallback>(callback);
  call.globals_allowed = globals != 0;
  return call;
}

// The failure a compile export reports when something unexpected escaped:
// position 0, and no error text.
int32_t internal_failure(const char* where, const char** error_text) {
  zenprs::debug_out(where);
  // Cleared so that the host does not take a pointer left from an earlier call for this call's
  // message.
  if (error_text) *error_text = nullptr;
  return 0;
}

int32_t create_module(int32_t owner, const char* text, TCodeObject** code, bool erase) {
  if (!code) return 0;
  try {
    // Made before the old object is touched, so a throw here leaves both the handle and the old
    // object as they were.
    CodeObject* fresh = zenprs::create_code(owner, text);
    CodeObject* old = as_code(*code);
    if (old) {
      if (erase) {
        // A running object refuses; the handle is overwritten all the same.
        zenprs::destroy_code(old);
      } else {
        // The old object lives on while its handle is about to be overwritten, so the host needs a
        // copy of that handle to destroy it later. The new object takes over its header flag and
        // parameter letters.
        fresh->HeaderFlag = old->HeaderFlag;
        if (old->ParamLetters) zenprs::set_param_letters(*fresh, old->ParamLetters);
      }
    }
    *code = as_handle(fresh);
    return 1;
  } catch (...) {
    zenprs::debug_out("Error in parser");
    return 0;
  }
}

}  // namespace

extern "C" {

int32_t ZENCALL CreateParseObject(void) {
  try {
    return library().compiler.global_tables.create();
  } catch (...) {
    // No exception may cross the C boundary; 0 is also the value EraseParseObject takes for no
    // table.
    return 0;
  }
}

void ZENCALL EraseParseObject(int32_t* table) {
  // The variable is set to 0 even when erasing throws, so a second call with it does nothing.
  if (!table || !*table) return;
  try {
    library().compiler.global_tables.erase(*table);
  } catch (...) {
  }
  *table = 0;
}

// Both callbacks are replaced at once, so a null for either overwrites the one set before. The
// answer is the callback just passed in, not the earlier one.
TVarChangedCallBack ZENCALL SetWatchListCallBack(TWatchListCallBack watch, TVarChangedCallBack changed) {
  zenprs::engine::EngineState& e = library().engine;
  e.watch_list = reinterpret_cast<zenprs::engine::WatchListCallback>(watch);
  e.variable_changed = reinterpret_cast<zenprs::engine::VariableChangedCallback>(changed);
  return changed;
}

// An object already in *code is destroyed, so the host must pass a null or a live handle, not an
// uninitialised one. The last two parameters are ignored.
int32_t ZENCALL CreateParseModule(int32_t owner, const char* text, TCodeObject** code, int32_t, int32_t) {
  return create_module(owner, text, code, true);
}

int32_t ZENCALL CreateParseModuleNoErase(int32_t owner, const char* text, TCodeObject** code, int32_t,
                                         int32_t) {
  return create_module(owner, text, code, false);
}

int32_t ZENCALL MakeTokensToCode(TCodeObject* code, const char** error_text, int32_t movie, int32_t score,
                                 TCompileCallBack callback, uint8_t globals, uint8_t header_only) {
  try {
    return zenprs::make_tokens_to_code(library(), as_code(code), error_text,
                                       call_of(movie, score, callback, globals), header_only != 0);
  } catch (...) {
    return internal_failure("MakeTokensToCode : Error", error_text);
  }
}

int32_t ZENCALL Parse(int32_t owner, const char* text, const char** error_text, TCodeObject** code,
                      uint8_t keep, int32_t movie, int32_t score, TCompileCallBack callback, uint8_t globals) {
  try {
    CodeObject* made = nullptr;
    const int32_t r = zenprs::parse(library(), owner, text, error_text, code ? &made : nullptr, keep != 0,
                                    call_of(movie, score, callback, globals));
    // The host's variable changes only when an object was made; otherwise its earlier handle
    // stays. An earlier object is not destroyed here, so a host that reuses the variable must
    // destroy it first.
    if (code && made) *code = as_handle(made);
    return r;
  } catch (...) {
    return internal_failure("Parse : Error", error_text);
  }
}

int32_t ZENCALL ParseCallBack(int32_t owner, const char* text, const char** error_text, TCodeObject** code,
                              uint8_t keep, int32_t movie, int32_t score, TCompileCallBack callback,
                              TColourCallBack colour, uint8_t globals) {
  // Goes into the shared library state rather than into this call's settings, and is not cleared
  // here afterwards.
  library().compiler.colour = reinterpret_cast<zenprs::ColourCallback>(colour);
  return Parse(owner, text, error_text, code, keep, movie, score, callback, globals);
}

void ZENCALL FreeAllTokens(TTokenNode* first) {
  // The pointer comes by value, so the host's own copy is not cleared.
  zenprs::free_list(reinterpret_cast<zenprs::TokenTypeEdit*>(first));
}

int32_t ZENCALL CopyCode(TCodeObject* code, int32_t owner, TCodeObject** target) {
  // The source is tested first: with both pointers null the answer is 2, not 0.
  if (!code) return 2;
  if (!target) return 0;
  try {
    *target = as_handle(zenprs::copy_code(*as_code(code), owner));
    return 1;
  } catch (...) {
    zenprs::debug_out("Error in parser");
    return 0;
  }
}

int32_t ZENCALL DestroyCode(TCodeObject** code) {
  if (!code) return 1;
  try {
    CodeObject* c = as_code(*code);
    // A running object refuses, and its handle is then kept so that the host can try again. The
    // answer is 1 either way, so only the handle tells whether the object is gone.
    if (zenprs::destroy_code(c)) *code = nullptr;
  } catch (...) {
    zenprs::debug_out("Error in parser");
  }
  return 1;
}

int32_t ZENCALL GetSource(TCodeObject* code, const char** text) {
  if (text) *text = zenprs::source_of(as_code(code));
  return 1;
}

int32_t ZENCALL GetParList(TCodeObject* code, const char** letters) {
  // Hands out the object's own pointer, not a copy, so the letters must not be freed by the host
  // or used after the object is destroyed. Without letters the host's variable is set to null and
  // the answer is 0.
  const char* l = code ? as_code(code)->ParamLetters : nullptr;
  if (letters) *letters = l;
  return l ? 1 : 0;
}

void ZENCALL AddConstant(const char* name, VARIANT value) {
  if (!name) return;
  try {
    zenprs::TAVL& constants = library().compiler.constants;
    // The variant's tag alone picks the constant's type. Booleans go in as integers with the value
    // they carry, so VARIANT_TRUE is passed on as -1.
    switch (value.vt) {
      case VT_I2: zenprs::add_integer_constant(constants, name, value.iVal); break;
      case VT_I4: zenprs::add_integer_constant(constants, name, value.lVal); break;
      case VT_BOOL: zenprs::add_integer_constant(constants, name, value.boolVal); break;
      case VT_UI1: zenprs::add_integer_constant(constants, name, value.bVal); break;
      case VT_R4: zenprs::add_real_constant(constants, name, value.fltVal); break;
      case VT_R8: zenprs::add_real_constant(constants, name, value.dblVal); break;
      case VT_BSTR:
        zenprs::add_string_constant(constants, name, zenprs::interp::narrow_bstr(value.bstrVal).view());
        break;
      case zenprs::interp::kVarString8: {
        // The tag says that byref points to 8-bit text; a null pointer is added as an empty
        // string.
        const char* text = static_cast<const char*>(value.byref);
        zenprs::add_string_constant(constants, name, text ? text : "");
        break;
      }
      default:
        // No compile-time type: refused rather than added untyped.
        zenprs::debug_out("AddConstant: variant type without a constant type, ignored");
        break;
    }
  } catch (...) {
    zenprs::debug_out("Error in parser");
  }
}

int32_t ZENCALL BIN_SaveCode(struct IStream* stream, TCodeObject* code) {
  // Tested before the stream, so a call with neither code nor stream gets 100 rather than 0.
  if (!code || !as_code(code)->Head) return savedcode::kNothingToSave;
  if (!stream) return savedcode::kFailed;
  try {
    savedcode::ComStream s(stream);
    return savedcode::save_code(s, as_code(code));
  } catch (...) {
    return savedcode::kFailed;
  }
}

int32_t ZENCALL BIN_LoadCode(struct IStream* stream, int32_t owner, TCodeObject** code) {
  if (!stream || !code) return savedcode::kFailed;
  try {
    savedcode::ComStream s(stream);
    // Loading goes through a local handle, so *code changes only on full success. An object the
    // host still has there is not destroyed, only its handle overwritten.
    CodeObject* loaded = nullptr;
    const int32_t r = savedcode::load_code(s, owner, &loaded);
    if (r == savedcode::kOk) *code = as_handle(loaded);
    // Codes 102 to 104 reach the host as a plain 0, so the exact reason goes to the debug output.
    // 101 passes through unchanged and is not reported there.
    if (savedcode::host_load_result(r) == savedcode::kFailed)
      zenprs::debug_out(std::string("BIN_LoadCode: ") + savedcode::result_text(r));
    return savedcode::host_load_result(r);
  } catch (...) {
    return savedcode::kFailed;
  }
}

}  // extern "C"
