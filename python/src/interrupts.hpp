#pragma once

// Ctrl-C during a long call: the engine's work runs without the GIL, and between its pieces the
// binding takes the GIL and runs the handlers of pending signals. A handler that raised
// (KeyboardInterrupt) stops the work by Interrupted, which the binding turns back into the
// Python error once the threads are joined and the GIL is held again.
#include <Python.h>

namespace meltredox::python {

struct Interrupted {};

// With the GIL held.
inline void check_signals() {
  if (PyErr_CheckSignals() != 0) {
    throw Interrupted{};
  }
}

}  // namespace meltredox::python
