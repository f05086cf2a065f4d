/*
 * Hands out zeroed blocks from calloc. The map owns each block under its address, and a frame may
 * track it. release untracks and frees a block. makePersistent keeps the block alive but detaches
 * it from its frame.
 */
#include "BlockStore.hpp"

#include "Frame.hpp"

#include <limits>
#include <new>

namespace qlx::detail {

void* BlockStore::allocate(std::size_t n, std::size_t size, Frame* frame) {
    // Overflow test by division, as for array sizes: a product that would wrap returns nullptr
    // before calloc is asked.
    if (size != 0 && n > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    const std::size_t bytes = n * size;
    std::unique_ptr<void, FreeDeleter> memory(std::calloc(bytes == 0 ? 1 : bytes, 1));
    if (!memory) return nullptr;
    void* block = memory.get();
    // If recording the block fails, the frame entry is undone; the unique_ptr (or the Block it
    // moved into) frees the memory either way.
    try {
        if (frame != nullptr) frame->trackBlock(block);
        blocks_.emplace(block, Block{std::move(memory), frame});
    } catch (const std::bad_alloc&) {
        if (frame != nullptr) frame->untrackBlock(block);
        return nullptr;
    }
    return block;
}

bool BlockStore::release(void* block) noexcept {
    auto found = blocks_.find(block);
    if (found == blocks_.end()) return false;
    if (found->second.frame != nullptr) found->second.frame->untrackBlock(block);
    blocks_.erase(found);
    return true;
}

bool BlockStore::makePersistent(void* block) noexcept {
    auto found = blocks_.find(block);
    if (found == blocks_.end()) return false;
    if (found->second.frame != nullptr) found->second.frame->untrackBlock(block);
    found->second.frame = nullptr;
    return true;
}

}  // namespace qlx::detail
