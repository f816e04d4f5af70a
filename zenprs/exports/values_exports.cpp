// Value exports: interpret objects and the parameter stack.
#include "interp/host_values.h"
#include "interp/interpret_object.h"
#include "library.h"
#include "platform/variant.h"
#include "zenprs.h"

using zenprs::library;
namespace interp = zenprs::interp;

extern "C" {

TInterpretObject* ZENCALL CreateInterpretObject(void) {
  try {
    return reinterpret_cast<TInterpretObject*>(new interp::TInterpretObject());
  } catch (...) {
    // A failed allocation reaches the host as null, so it has to check the result before using it.
    return nullptr;
  }
}

void ZENCALL EraseInterpretObject(TInterpretObject** object) {
  if (!object) return;
  auto* o = reinterpret_cast<interp::TInterpretObject*>(*object);
  // Here o is a local copy of the host's pointer, so the host's variable has to be cleared
  // separately afterwards.
  interp::erase_interpret_object(o);
  *object = nullptr;
}

void ZENCALL _PushVal(int32_t movie, VARIANT value) {
  try {
    // The null last argument means there is no host variable to write a final value back to.
    interp::push_host_value(library().interp, movie, value, nullptr);
  } catch (...) {
  }
}

void ZENCALL _PushRef(int32_t movie, VARIANT* value) {
  if (!value) return;
  try {
    // Passes the value to push and also its address, which is what separates this call from
    // _PushVal.
    interp::push_host_value(library().interp, movie, *value, value);
  } catch (...) {
  }
}

void ZENCALL _PopVal(int32_t movie, VARIANT* value) {
  if (!value) return;
  try {
    interp::pop_host_value(library().interp, movie, *value);
  } catch (...) {
  }
}

}  // extern "C"
