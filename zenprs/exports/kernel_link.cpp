// zenprs.dll's routines reach the kernel, zenkrn, linked by name: the modal
// dialog pauses its timer tasks, and scripts reach its archive bases and
// configuration.
#include "library.h"
#include "zenkrn_hooks.h"

namespace {

const bool kernel_linked = [] {
  zenprs::builtins::KernelHooks& hooks = zenprs::library().builtins.kernel;
  hooks.pause = [] { PauseKernel(); };
  hooks.resume = [] { RunKernel(); };
  zenprs::kernel_link::install_bases(hooks);
  zenprs::kernel_link::install_display(hooks);
  return true;
}();

}  // namespace
