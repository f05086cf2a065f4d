// CallScope.hpp - keeps what Python raised inside host callbacks during one module call or event pump and
// raises it again once control is back in Python and the host is consistent.
#pragma once

#include "qlxhost.hpp"

#include <pybind11/pybind11.h>

#include <optional>

namespace lumora {

namespace py = pybind11;

// Scopes nest (a callback may call a module again); each sees only what happened inside it. Python
// exceptions never cross module code: host functions turn them into host errors, handlers defer them.
class CallScope {
public:
    CallScope() noexcept;
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

    // A host function failed with the exception in e. It becomes the cause of the host error the call
    // ends with; KeyboardInterrupt, SystemExit and the like are raised again after the call whatever
    // the module did with the error.
    static void noteCallbackFailure(py::error_already_set& e);
    // A warning or print handler failed (a warnings filter set to "error", a closed stdout): the
    // exception is raised once the call is over, also when the call itself succeeds.
    static void noteDeferred(py::error_already_set& e);

    // The call ended with a host error: raises lumora.HostError carrying it (or a pending interrupt).
    [[noreturn]] void raiseHostError(const qlx::HostError& error);
    // The call ended normally: raises what is still pending, if anything.
    void finish();
    bool interruptPending() const noexcept { return interrupt_.has_value(); }

private:
    struct Saved {
        py::object type, value, trace;
        explicit Saved(py::error_already_set& e);
        [[noreturn]] void raise() const;
    };

    std::optional<Saved> cause_;
    std::optional<Saved> interrupt_;
    std::optional<Saved> deferred_;
    CallScope* outer_;
};

}  // namespace lumora
