// Timer-task exports: thin doors onto the library's scheduler.
#include "library.h"
#include "zenkrn.h"

namespace {

// Every export reaches the same scheduler, so tasks, speed and priority are common to all users of
// the library in the process.
zenkrn::timer::TimerKernel& kernel() { return zenkrn::library().timer; }

constexpr int32_t kFailed = zenkrn::timer::kFailed;

}  // namespace

extern "C" {

int32_t ZENCALL InitKernel(int32_t value) {
  try {
    return kernel().init_kernel(value);
  } catch (...) {
    // A caught exception and a failure reported by the scheduler itself give the host the same
    // code.
    return kFailed;
  }
}

int32_t ZENCALL AddTimerTask(int32_t user_value, uint32_t interval, TTimerTaskProc callback, TTimerTask** task) {
  try {
    return kernel().add_task(user_value, interval, callback, task);
  } catch (...) {
    return kFailed;
  }
}

int32_t ZENCALL AddTimerTaskBeforeOnce(int32_t user_value, uint32_t interval, TTimerTaskProc callback) {
  try {
    return kernel().add_task_before_once(user_value, interval, callback);
  } catch (...) {
    return kFailed;
  }
}

int32_t ZENCALL RemoveTimerTask(TTimerTask** task) {
  try {
    return kernel().remove_task(task);
  } catch (...) {
    return kFailed;
  }
}

int32_t ZENCALL SetTimerSpeed(TTimerTask* task, uint32_t interval) {
  try {
    return kernel().set_speed(task, interval);
  } catch (...) {
    return kFailed;
  }
}

void ZENCALL SetTimerPriority(uint32_t priority) {
  try {
    // With no result to return, a failure here goes unnoticed by the host; the same holds for the
    // run, pause, suspend, resume and destroy exports.
    kernel().set_priority(priority);
  } catch (...) {
  }
}

uint32_t ZENCALL SetSleepTime(uint32_t ms) {
  try {
    return kernel().set_sleep_time(ms);
  } catch (...) {
    // Returns the requested value even when setting it threw, so the result does not prove that
    // the new pause is in force.
    return ms;
  }
}

void ZENCALL RunKernel(void) {
  try {
    kernel().run();
  } catch (...) {
  }
}

void ZENCALL PauseKernel(void) {
  try {
    kernel().pause();
  } catch (...) {
  }
}

void ZENCALL SuspendKernel(void) {
  try {
    kernel().suspend();
  } catch (...) {
  }
}

void ZENCALL ResumeKernel(void) {
  try {
    kernel().resume();
  } catch (...) {
  }
}

void ZENCALL DestroyKernel(void) {
  try {
    // The exception is dropped, since the host may be shutting down through C code that cannot
    // catch it.
    kernel().destroy();
  } catch (...) {
  }
}

}  // extern "C"
