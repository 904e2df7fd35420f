// The process's one listening stop source, shared by both platforms' files:
// which source takes the system's requests, and whether a second request
// ends the program. Lock-free only, so that a signal handler may call it.
#pragma once
#include "platform/stop_source.h"

namespace tovan::stop_listener {

// Makes `source` the listener and starts counting requests afresh; false when
// another source listens.
[[nodiscard]] bool claim(StopSource* source, SecondStop second);
// No source listens any more. Returns once no handler uses the former
// listener, so that it may be destroyed.
void release();
// A handler's use of the listener: enter() gives the listener, or null, and
// each call is followed by leave() once the handler is done with it.
StopSource* enter();
void leave();
// Counts one request from the system: true when it is a second one and the
// listener asked that a second ends the program.
bool ends_program();

}  // namespace tovan::stop_listener
