// The script library's modal dialog pauses the kernel's timer tasks while
// it is up; the kernel is zenkrn, linked by name.
#include "library.h"
#include "zenkrn.h"

namespace {

const bool kernel_linked = [] {
  zenprs::builtins::KernelHooks& hooks = zenprs::library().builtins.kernel;
  hooks.pause = [] { PauseKernel(); };
  hooks.resume = [] { RunKernel(); };
  return true;
}();

}  // namespace
