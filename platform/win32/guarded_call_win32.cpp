// A structured-exception frame around the call. GCC has no __try, and its
// catch (...) sees no structured exception on either architecture, so the
// frame is made by hand: on i686 a registration record on the stack, linked
// at fs:[0]; on x86_64 a small routine whose unwind data names our handler.
// Either handler lets the system unwind the callee's frames and resumes in
// guarded_call with the exception's code.
#include <windows.h>

#include "../common/guarded_call_cpp.h"

namespace platform {
namespace {

// The codes GCC's own exceptions travel under on x86_64; they never reach
// the frame (call_catching_cpp catches them first), but must not be taken.
bool is_gcc_exception(DWORD code) { return (code & 0x00FFFFFF) == 0x00474343; }

}  // namespace
}  // namespace platform

#if defined(__i386__)

namespace platform {
namespace {

struct Registration {
  Registration* next;  // the system's record: link and handler first
  void* handler;
  void* jump[5];  // __builtin_setjmp's buffer: frame, resume address, stack
  DWORD code;
};

Registration* top_registration() {
  Registration* r;
  __asm__ __volatile__("movl %%fs:0, %0" : "=r"(r));
  return r;
}

void set_top_registration(Registration* r) { __asm__ __volatile__("movl %0, %%fs:0" : : "r"(r) : "memory"); }

constexpr DWORD kUnwinding = 0x2 | 0x4;  // EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND

extern "C" EXCEPTION_DISPOSITION __cdecl guard_handler(EXCEPTION_RECORD* record, void* frame, CONTEXT*, void*) {
  if ((record->ExceptionFlags & kUnwinding) || is_gcc_exception(record->ExceptionCode))
    return ExceptionContinueSearch;
  auto* r = static_cast<Registration*>(frame);
  r->code = record->ExceptionCode;
  // Runs the callee's handlers for unwinding and unlinks them up to ours.
  RtlUnwind(frame, nullptr, record, nullptr);
  __builtin_longjmp(r->jump, 1);
}

}  // namespace

__attribute__((noinline)) Caught guarded_call(GuardedWork work, void* context) {
  Caught caught;
  CppCall call{work, context, &caught};
  Registration frame;
  Registration* volatile self = &frame;
  frame.code = 0;
  frame.handler = reinterpret_cast<void*>(&guard_handler);
  frame.next = top_registration();
  if (__builtin_setjmp(frame.jump) == 0) {
    set_top_registration(self);
    call_catching_cpp(&call);
    set_top_registration(self->next);
    return caught;
  }
  // Back from the handler, the callee's frames unwound.
  set_top_registration(self->next);
  Caught raised;
  raised.any = true;
  raised.system_code = self->code;
  return raised;
}

}  // namespace platform

#elif defined(__x86_64__)

extern "C" {
// (work function, context) -> 0, or the code of the structured exception
// that ended the call.
DWORD zen_guarded_invoke(void (*work)(void*), void* context);
void zen_guarded_invoke_resume();
EXCEPTION_DISPOSITION zen_guard_handler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                        DISPATCHER_CONTEXT* dispatch);
}

__asm__(R"(
    .text
    .globl zen_guarded_invoke
    .def zen_guarded_invoke; .scl 2; .type 32; .endef
    .seh_proc zen_guarded_invoke
zen_guarded_invoke:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    movq %rcx, %rax
    movq %rdx, %rcx
    callq *%rax
    nop
    xorl %eax, %eax
    .globl zen_guarded_invoke_resume
zen_guarded_invoke_resume:
    addq $40, %rsp
    ret
    .seh_handler zen_guard_handler, @except
    .seh_endproc
)");

extern "C" EXCEPTION_DISPOSITION zen_guard_handler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                                   DISPATCHER_CONTEXT* dispatch) {
  if ((record->ExceptionFlags & EXCEPTION_UNWIND) || platform::is_gcc_exception(record->ExceptionCode))
    return ExceptionContinueSearch;
  // Unwinds the callee's frames and resumes in zen_guarded_invoke with the
  // code as its result.
  RtlUnwindEx(frame, reinterpret_cast<void*>(&zen_guarded_invoke_resume), record,
              reinterpret_cast<void*>(static_cast<ULONG_PTR>(record->ExceptionCode)), context,
              dispatch->HistoryTable);
  return ExceptionContinueSearch;
}

namespace platform {

Caught guarded_call(GuardedWork work, void* context) {
  Caught caught;
  CppCall call{work, context, &caught};
  const DWORD code = zen_guarded_invoke(&call_catching_cpp, &call);
  if (code) {
    Caught raised;
    raised.any = true;
    raised.system_code = code;
    return raised;
  }
  return caught;
}

}  // namespace platform

#else
#error "guarded_call needs a structured-exception frame for this architecture"
#endif
