// The one runtime state of the process: arrays, blocks, call frames, host functions, handlers, exit hooks.
#pragma once

#include "ArrayStore.hpp"
#include "BlockStore.hpp"
#include "Frame.hpp"
#include "qlxhost.hpp"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qlx::detail {

class Runtime {
public:
    static Runtime& instance();

    ArrayStore& arrays() noexcept { return arrays_; }
    BlockStore& blocks() noexcept { return blocks_; }

    // The frame new arrays and blocks belong to; nullptr outside module calls and while a host
    // function runs (what it makes is its own).
    Frame* currentFrame() const noexcept { return frames_.empty() ? nullptr : frames_.back(); }
    void pushFrame(Frame* frame) { frames_.push_back(frame); }
    void popFrame() noexcept { frames_.pop_back(); }
    // Destroys every array and block frame still tracks.
    void releaseFrame(Frame& frame) noexcept;

    // Registers a new array and tracks it in the current frame.
    qaArray* adopt(std::unique_ptr<qaArray> a);
    // Destroys a free-standing live array; anything else (unknown, stored in a container, an
    // argument of a running call) is left alone.
    void destroy(qaArray* a) noexcept;
    // Moves a free-standing array into frame (nullptr: untracked).
    void retrack(qaArray* a, Frame* frame);
    // True when a may be handed to a new owner as it is: live, free-standing, not borrowed.
    bool isTransferable(const qaArray* a) const noexcept;

    void setHostFunction(const std::string& name, HostFunction fn);
    void removeHostFunction(const std::string& name) { hostFunctions_.erase(name); }
    const HostFunction* findHostFunction(const std::string& name) const;

    void setWarningHandler(WarningHandler handler) { warningHandler_ = std::move(handler); }
    void setPrintHandler(PrintHandler handler) { printHandler_ = std::move(handler); }
    void warn(const std::string& identifier, const std::string& message);
    void print(const std::string& text);

    // Set from a signal handler: a lock-free atomic, nothing else.
    void setInterruptPending(bool pending) noexcept { interruptPending_.store(pending, std::memory_order_relaxed); }
    bool interruptPending() const noexcept { return interruptPending_.load(std::memory_order_relaxed); }

    void addExitHook(const Module* module, void (*fn)()) { exitHooks_[module].push_back(fn); }
    std::vector<void (*)()> takeExitHooks(const Module* module);

private:
    Runtime() = default;
    template <class T>
    friend class NoDestructor;

    ArrayStore arrays_;
    BlockStore blocks_;
    std::vector<Frame*> frames_;
    std::map<std::string, HostFunction> hostFunctions_;
    WarningHandler warningHandler_;
    PrintHandler printHandler_;
    std::map<const Module*, std::vector<void (*)()>> exitHooks_;
    std::atomic<bool> interruptPending_{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the interrupt flag");
};

}  // namespace qlx::detail
