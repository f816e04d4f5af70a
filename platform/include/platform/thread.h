// Background threads that outlive their starter.
#pragma once

namespace platform {

using ThreadEntry = void (*)(void* context);

// Starts a thread running entry(context) that nobody joins. It does not keep
// the library that holds the code loaded (the host's last FreeLibrary must
// unload it): the library's unloading asks its threads to leave entry and
// then calls end_detached_threads(). False when no thread could be started
// (entry is then never called).
bool start_detached_thread(ThreadEntry entry, void* context);

// While the library unloads: waits up to timeout_ms for every thread started
// here to leave entry and makes sure none of them runs the library's code
// again.
void end_detached_threads(unsigned timeout_ms);

// Sets the calling thread's scheduling priority: 0 idle, 1 lowest, 2 lower,
// 3 normal, 4 higher, 5 highest, 6 time-critical. Other values are ignored.
// Where the system does not let an ordinary process change it, this does
// nothing.
void set_current_thread_priority(int level);

// True while the process is ending and unloading its libraries: other
// threads have then been stopped wherever they were, so nothing may wait for
// them or take a lock they might hold.
bool process_is_ending();

}  // namespace platform
