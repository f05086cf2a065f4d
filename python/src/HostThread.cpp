/*
 * Keeps the Python thread id recorded by claimCurrent, which the extension's import calls. Later
 * callers are compared against it, and require raises RuntimeError on a mismatch.
 */
#include "HostThread.hpp"

#include <pybind11/pybind11.h>

#include <string>

namespace lumora {

namespace {

// Zero until claimCurrent runs.
unsigned long hostThread = 0;

}  // namespace

void HostThread::claimCurrent() noexcept { hostThread = PyThread_get_thread_ident(); }

bool HostThread::isCurrent() noexcept { return PyThread_get_thread_ident() == hostThread; }

void HostThread::require(const char* what) {
    if (!isCurrent())
        throw std::runtime_error(std::string(what) + " is possible only on the thread that imported lumora (the host thread).");
}

}  // namespace lumora
