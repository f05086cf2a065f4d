// One module call in progress: what it created and still owns, and its trap flag.
#pragma once

#include "Array.hpp"

#include <unordered_set>
#include <vector>

namespace qlx {
class Module;
}

namespace qlx::detail {

class Frame {
public:
    explicit Frame(const Module* module) noexcept : module_(module) {}
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    const Module* module() const noexcept { return module_; }
    int trapFlag() const noexcept { return trap_; }
    void setTrapFlag(int trap) noexcept { trap_ = trap; }

    void track(qaArray* a);
    void untrack(qaArray* a) noexcept;
    void trackBlock(void* block) { blocks_.insert(block); }
    void untrackBlock(void* block) noexcept { blocks_.erase(block); }

    // Hands what is still tracked to the caller, leaving the frame empty.
    std::vector<qaArray*> takeArrays() noexcept;
    std::unordered_set<void*> takeBlocks() noexcept;

private:
    const Module* module_;
    int trap_ = 0;
    std::vector<qaArray*> arrays_;  // a->frameSlot is the position of a here
    std::unordered_set<void*> blocks_;
};

}  // namespace qlx::detail
