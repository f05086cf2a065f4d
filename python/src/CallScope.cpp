#include "CallScope.hpp"

#include "PythonBridge.hpp"

namespace lumora {

namespace {

// Calls into the host are confined to one thread (see ModuleHandle), so one innermost scope suffices.
CallScope* innermost = nullptr;

bool isInterruption(const py::error_already_set& e) {
    // BaseException but not Exception: KeyboardInterrupt, SystemExit, GeneratorExit.
    return !e.matches(PyExc_Exception);
}

}  // namespace

CallScope::Saved::Saved(py::error_already_set& e) : type(e.type()), value(e.value()), trace(e.trace()) {}

void CallScope::Saved::raise() const {
    PyErr_Restore(type.inc_ref().ptr(), value.inc_ref().ptr(), trace ? trace.inc_ref().ptr() : nullptr);
    throw py::error_already_set();
}

CallScope::CallScope() noexcept : outer_(innermost) { innermost = this; }

CallScope::~CallScope() { innermost = outer_; }

void CallScope::noteCallbackFailure(py::error_already_set& e) {
    if (innermost == nullptr) {
        // No Python caller waits for this call (a timer fired while nothing pumps): report it the way
        // Python reports errors nobody can catch; an interrupt is delivered again at the next chance.
        if (isInterruption(e)) {
            PyErr_SetInterrupt();
            return;
        }
        e.restore();
        PyErr_WriteUnraisable(nullptr);
        return;
    }
    if (isInterruption(e)) {
        if (!innermost->interrupt_) innermost->interrupt_.emplace(e);
        return;
    }
    if (!innermost->cause_) innermost->cause_.emplace(e);
}

void CallScope::noteDeferred(py::error_already_set& e) {
    if (innermost == nullptr) {
        e.restore();
        PyErr_WriteUnraisable(nullptr);
        return;
    }
    if (isInterruption(e)) {
        if (!innermost->interrupt_) innermost->interrupt_.emplace(e);
    } else if (!innermost->deferred_) {
        innermost->deferred_.emplace(e);
    }
}

void CallScope::raiseHostError(const qlx::HostError& error) {
    if (interrupt_) interrupt_->raise();
    py::object exception = PythonBridge::instance().makeHostError(error.identifier(), error.message());
    if (cause_) exception.attr("__cause__") = cause_->value;
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
    throw py::error_already_set();
}

void CallScope::finish() {
    if (interrupt_) interrupt_->raise();
    if (deferred_) deferred_->raise();
}

}  // namespace lumora
