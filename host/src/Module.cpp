// Modules: loading by path, calls in their own frames, exit hooks on unload.
#include "ArrayCopy.hpp"
#include "BorrowGuard.hpp"
#include "FrameScope.hpp"
#include "Runtime.hpp"
#include "qlxhost.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

using namespace qlx::detail;

namespace qlx {

struct ModuleAccess {
    static std::shared_ptr<Module> make(std::string path, void* handle, qlxFunctionPtr entry) {
        return std::shared_ptr<Module>(new Module(std::move(path), handle, entry));
    }
};

namespace {

struct DlCloser {
    void operator()(void* handle) const noexcept { dlclose(handle); }
};

std::string lastDlError(const std::string& fallback) {
    const char* text = dlerror();
    return text != nullptr ? text : fallback;
}

// Hands the module's results to the caller. Only an array the call itself made and left
// free-standing changes owner as it is; anything else (an argument, an element of a container, a
// result given twice) is handed over as a copy. Copies are made first, while the frame still
// tracks them, so that a failure leaves nothing behind.
void handOver(qaArray* plhs[], int slots, Frame& frame) {
    Runtime& rt = Runtime::instance();
    for (int i = 0; i < slots; ++i) {
        qaArray* r = plhs[i];
        if (r == nullptr) continue;
        if (!rt.arrays().contains(r)) {
            plhs[i] = nullptr;
            continue;
        }
        const bool repeated = std::find(plhs, plhs + i, r) != plhs + i;
        if (repeated || !rt.isTransferable(r) || r->frame != &frame) plhs[i] = duplicateTree(r, &frame);
    }
    for (int i = 0; i < slots; ++i)
        if (plhs[i] != nullptr) frame.untrack(plhs[i]);
}

}  // namespace

Module::Module(std::string path, void* handle, qlxFunctionPtr entry)
    : path_(std::move(path)), handle_(handle), entry_(entry) {}

std::shared_ptr<Module> Module::load(const std::string& path) {
    dlerror();
    std::unique_ptr<void, DlCloser> handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!handle)
        throw HostError("QLX:loadfailed", "Cannot load module '" + path + "': " + lastDlError("unknown error"));
    dlerror();
    void* entry = dlsym(handle.get(), "qlxFunction");
    if (entry == nullptr)
        throw HostError("QLX:loadfailed",
                        "Cannot load module '" + path + "': " + lastDlError("qlxFunction is a null symbol"));
    auto module = ModuleAccess::make(path, handle.get(), reinterpret_cast<qlxFunctionPtr>(entry));
    handle.release();
    return module;
}

Module::~Module() {
    Runtime& rt = Runtime::instance();
    // Hooks run last-registered first, each in a frame of its own so that whatever it makes is
    // released; a hook that registers another hook gets it run too.
    for (auto hooks = rt.takeExitHooks(this); !hooks.empty(); hooks = rt.takeExitHooks(this)) {
        for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook) {
            try {
                Frame frame(this);
                FrameScope scope(frame);
                (*hook)();
            } catch (const HostError& e) {
                try {
                    rt.warn(e.identifier(), "Exit handler of module '" + path_ + "' failed: " + e.message());
                } catch (...) {
                }
            } catch (...) {
            }
        }
    }
    if (handle_ != nullptr) dlclose(handle_);
}

void Module::callRaw(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    const int slots = std::max(nlhs, 1);
    if (plhs == nullptr) throw HostError("QLX:invalidargument", "No room for the results of module '" + path_ + "'.");
    std::fill(plhs, plhs + slots, nullptr);
    nrhs = std::max(nrhs, 0);
    if (nrhs > 0 && prhs == nullptr)
        throw HostError("QLX:invalidargument", "The arguments for module '" + path_ + "' are missing.");

    BorrowGuard borrow(std::span<const qaArray* const>(prhs, static_cast<std::size_t>(nrhs)));
    Frame frame(this);
    FrameScope scope(frame);
    try {
        entry_(nlhs, plhs, nrhs, prhs);
        handOver(plhs, slots, frame);
    } catch (const HostError&) {
        std::fill(plhs, plhs + slots, nullptr);
        throw;
    } catch (const std::bad_alloc&) {
        std::fill(plhs, plhs + slots, nullptr);
        throw HostError("QLX:outofmemory", "Out of memory in module '" + path_ + "'.");
    } catch (const std::exception& e) {
        std::fill(plhs, plhs + slots, nullptr);
        throw HostError("QLX:moduleexception",
                        "Module '" + path_ + "' failed with an unexpected exception: " + e.what());
    } catch (...) {
        std::fill(plhs, plhs + slots, nullptr);
        throw HostError("QLX:moduleexception", "Module '" + path_ + "' failed with an unknown exception.");
    }
}

std::vector<ArrayPtr> Module::call(int nlhs, std::span<const qaArray* const> args) {
    if (args.size() > static_cast<std::size_t>(INT_MAX))
        throw HostError("QLX:invalidargument", "Too many arguments for module '" + path_ + "'.");
    const auto slots = static_cast<std::size_t>(std::max(nlhs, 1));
    // A block method call (nlhs < 0) reads the block's record from plhs[1]: here there is none.
    std::vector<qaArray*> plhs(std::max<std::size_t>(slots, nlhs < 0 ? 2 : 1), nullptr);
    std::vector<const qaArray*> prhs(args.begin(), args.end());
    std::vector<ArrayPtr> results;
    results.reserve(slots);
    callRaw(nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
    for (std::size_t i = 0; i < slots; ++i) results.emplace_back(plhs[i]);
    return results;
}

}  // namespace qlx
