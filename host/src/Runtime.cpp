/*
 * Implements the single process-wide runtime. It holds the array and block stores, the stack of
 * call frames, host functions, output handlers and per-module exit hooks. adopt registers each new
 * array and tracks it in the innermost frame, and releaseFrame later destroys whatever that frame
 * still tracks. Warnings and prints go to an installed handler, or otherwise to stderr and stdout.
 */
#include "Runtime.hpp"

#include "NoDestructor.hpp"

#include <cstdio>

namespace qlx::detail {

Runtime& Runtime::instance() {
    static NoDestructor<Runtime> runtime;
    return runtime.get();
}

void Runtime::releaseFrame(Frame& frame) noexcept {
    // Each array still tracked is destroyed together with its whole tree, then each block is
    // released.
    for (qaArray* a : frame.takeArrays()) arrays_.destroyTree(a);
    for (void* block : frame.takeBlocks()) blocks_.release(block);
}

qaArray* Runtime::adopt(std::unique_ptr<qaArray> a) {
    qaArray* raw = arrays_.add(std::move(a));
    if (Frame* frame = currentFrame()) {
        try {
            frame->track(raw);
        } catch (...) {
            arrays_.destroyTree(raw);
            throw;
        }
    }
    return raw;
}

void Runtime::destroy(qaArray* a) noexcept {
    // Unknown or already destroyed arrays, container elements and borrowed arguments are skipped,
    // so a second destroy does nothing.
    if (!arrays_.contains(a) || a->parent != nullptr || a->borrowed > 0) return;
    arrays_.destroyTree(a);
}

void Runtime::retrack(qaArray* a, Frame* frame) {
    if (a->frame == frame) return;
    if (a->frame != nullptr) a->frame->untrack(a);
    if (frame != nullptr) frame->track(a);
}

bool Runtime::isTransferable(const qaArray* a) const noexcept {
    return arrays_.contains(a) && a->parent == nullptr && a->borrowed == 0;
}

void Runtime::setHostFunction(const std::string& name, HostFunction fn) {
    // An empty function removes the name instead of storing it.
    if (fn)
        hostFunctions_[name] = std::move(fn);
    else
        hostFunctions_.erase(name);
}

const HostFunction* Runtime::findHostFunction(const std::string& name) const {
    auto found = hostFunctions_.find(name);
    return found == hostFunctions_.end() ? nullptr : &found->second;
}

void Runtime::warn(const std::string& identifier, const std::string& message) {
    if (warningHandler_) {
        warningHandler_(identifier, message);
        return;
    }
    std::fprintf(stderr, "Warning: %s\n", message.c_str());
    std::fflush(stderr);
}

void Runtime::print(const std::string& text) {
    if (printHandler_) {
        printHandler_(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::vector<void (*)()> Runtime::takeExitHooks(const Module* module) {
    std::vector<void (*)()> hooks;
    auto found = exitHooks_.find(module);
    if (found != exitHooks_.end()) {
        // Swap and erase, so that hooks registered while these run go into a fresh entry that the
        // next take returns.
        hooks.swap(found->second);
        exitHooks_.erase(found);
    }
    return hooks;
}

}  // namespace qlx::detail
