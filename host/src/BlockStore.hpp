// Owner of every qaCalloc block: zeroed memory, tracked by the call frame that asked for it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace qlx::detail {

class Frame;

class BlockStore {
public:
    // nullptr when n * size overflows or the memory cannot be had. A zero-sized request still gets
    // a distinct block, so that success and failure stay apart.
    void* allocate(std::size_t n, std::size_t size, Frame* frame);
    // Frees a block the store knows; false (and nothing done) for any other pointer.
    bool release(void* block) noexcept;
    // Takes a block out of its frame; false for an unknown pointer.
    bool makePersistent(void* block) noexcept;
    std::size_t size() const noexcept { return blocks_.size(); }

private:
    struct FreeDeleter {
        void operator()(void* p) const noexcept { std::free(p); }
    };
    struct Block {
        std::unique_ptr<void, FreeDeleter> memory;
        Frame* frame;
    };
    std::unordered_map<void*, Block> blocks_;
};

}  // namespace qlx::detail
