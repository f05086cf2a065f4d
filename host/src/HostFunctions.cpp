// Host functions: registered by the front end, called by modules through qlxCallQuelix.
#include "ArrayCopy.hpp"
#include "BorrowGuard.hpp"
#include "Runtime.hpp"
#include "UntrackedScope.hpp"
#include "qlx.h"
#include "qlxhost.hpp"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

using namespace qlx::detail;

namespace {

// Results of a failed host function: the caller was to own them, so nobody else does.
void releaseResults(std::vector<qaArray*>& results) noexcept {
    Runtime& rt = Runtime::instance();
    for (qaArray*& r : results) {
        if (r != nullptr && rt.isTransferable(r) && r->frame == nullptr) rt.destroy(r);
        r = nullptr;
    }
}

// Runs the host function outside every frame and hands its results to caller. Every failure
// leaves as a HostError.
void runHostFunction(const std::string& name, int nout, qaArray* out[], int nin, qaArray* in[], Frame* caller) {
    Runtime& rt = Runtime::instance();
    const qlx::HostFunction* registered = rt.findHostFunction(name);
    if (registered == nullptr) throw qlx::HostError("QLX:undefinedfunction", "Undefined function '" + name + "'.");
    // A copy: the function may unregister itself while it runs.
    const qlx::HostFunction fn = *registered;

    std::vector<const qaArray*> args(in, in + nin);
    std::vector<qaArray*> results(static_cast<std::size_t>(std::max(nout, 1)), nullptr);
    try {
        BorrowGuard borrow(args);
        UntrackedScope untracked;
        fn(nout, results.data(), nin, args.data());
    } catch (const qlx::HostError&) {
        releaseResults(results);
        throw;
    } catch (const std::bad_alloc&) {
        releaseResults(results);
        throw qlx::HostError("QLX:outofmemory", "Out of memory in host function '" + name + "'.");
    } catch (const std::exception& e) {
        releaseResults(results);
        throw qlx::HostError("QLX:hostfunctionexception",
                             "Host function '" + name + "' failed with an exception: " + e.what());
    } catch (...) {
        releaseResults(results);
        throw qlx::HostError("QLX:hostfunctionexception", "Host function '" + name + "' failed with an unknown exception.");
    }

    // The caller's frame adopts the results; what the function did not simply give away (an
    // argument, an element of a container, something returned twice) arrives as a copy.
    try {
        for (int i = 0; i < nout; ++i) {
            qaArray*& r = results[static_cast<std::size_t>(i)];
            if (r == nullptr) continue;
            if (!rt.arrays().contains(r)) {
                r = nullptr;
            } else if (rt.isTransferable(r) && r->frame == nullptr) {
                rt.retrack(r, caller);
            } else {
                r = duplicateTree(r, caller);
            }
            out[i] = r;
            r = nullptr;
        }
    } catch (...) {
        releaseResults(results);
        throw;
    }
    // With no result asked for, a result the function gave anyway has no taker.
    if (nout == 0) releaseResults(results);
}

}  // namespace

extern "C" {

QLX_API int qlxCallQuelix(int nout, qaArray* out[], int nin, qaArray* in[], const char* name) {
    Runtime& rt = Runtime::instance();
    Frame* caller = rt.currentFrame();
    const bool trap = caller != nullptr && caller->trapFlag() != 0;
    nout = std::max(nout, 0);
    nin = std::max(nin, 0);
    try {
        if (nout > 0 && out == nullptr)
            throw qlx::HostError("QLX:invalidargument", "qlxCallQuelix has no room for its results.");
        std::fill(out, out + nout, nullptr);
        if (nin > 0 && in == nullptr)
            throw qlx::HostError("QLX:invalidargument", "qlxCallQuelix is missing its arguments.");
        runHostFunction(name == nullptr ? "" : name, nout, out, nin, in, caller);
    } catch (const qlx::HostError&) {
        if (!trap) throw;
        for (int i = 0; i < nout && out != nullptr; ++i) {
            if (out[i] != nullptr) qaDestroyArray(out[i]);
            out[i] = nullptr;
        }
        return 1;
    }
    return 0;
}

QLX_API void qlxSetTrapFlag(int trap) {
    if (Frame* frame = Runtime::instance().currentFrame()) frame->setTrapFlag(trap != 0 ? 1 : 0);
}

QLX_API int qlxAtExit(void (*fn)(void)) {
    Frame* frame = Runtime::instance().currentFrame();
    if (frame == nullptr || frame->module() == nullptr || fn == nullptr) return 1;
    Runtime::instance().addExitHook(frame->module(), fn);
    return 0;
}

}  // extern "C"

namespace qlx {

QLX_API void registerHostFunction(const std::string& name, HostFunction fn) {
    Runtime::instance().setHostFunction(name, std::move(fn));
}

QLX_API void unregisterHostFunction(const std::string& name) {
    Runtime::instance().removeHostFunction(name);
}

}  // namespace qlx
