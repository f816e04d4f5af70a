/*
 * Fills the table of host functions by asking the host's resolver for each name. The names and the
 * table fields are matched by index alone.
 */
#include "engine/engine_state.h"

namespace zenprs::engine {

// A name moved here must be moved in assign_host_functions() too, or an entry receives a function
// with another signature.
const char* const kHostFunctionNames[12] = {
    "goto",     "setprop",     "getprop",     "callmethod",     "refresh",    "thisframe",
    "loadscore", "loadmovie",  "sendmessage", "getscorehandle", "msggetinfo", "command",
};

namespace {

// A name the resolver does not know stores null, replacing an earlier address.
template <typename F>
void fetch(F& entry, HostResolver resolver, const char* name) {
  entry = reinterpret_cast<F>(resolver(name));
}

}  // namespace

void assign_host_functions(HostFunctions& t, HostResolver resolver) {
  // Without a resolver the table keeps its entries.
  if (!resolver) return;
  fetch(t.go_to, resolver, kHostFunctionNames[0]);
  fetch(t.setprop, resolver, kHostFunctionNames[1]);
  fetch(t.getprop, resolver, kHostFunctionNames[2]);
  fetch(t.callmethod, resolver, kHostFunctionNames[3]);
  fetch(t.refresh, resolver, kHostFunctionNames[4]);
  fetch(t.thisframe, resolver, kHostFunctionNames[5]);
  fetch(t.loadscore, resolver, kHostFunctionNames[6]);
  fetch(t.loadmovie, resolver, kHostFunctionNames[7]);
  fetch(t.sendmessage, resolver, kHostFunctionNames[8]);
  fetch(t.getscorehandle, resolver, kHostFunctionNames[9]);
  fetch(t.msggetinfo, resolver, kHostFunctionNames[10]);
  fetch(t.command, resolver, kHostFunctionNames[11]);
}

EngineState::EngineState() = default;

}  // namespace zenprs::engine
