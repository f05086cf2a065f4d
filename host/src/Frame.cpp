/*
 * Keeps the arrays and blocks a call frame owns. Each tracked array records its frame and slot, so
 * removing it takes constant time.
 */
#include "Frame.hpp"

namespace qlx::detail {

void Frame::track(qaArray* a) {
    arrays_.push_back(a);
    a->frame = this;
    a->frameSlot = arrays_.size() - 1;
}

void Frame::untrack(qaArray* a) noexcept {
    if (a->frame != this) return;
    // Swap-remove keeps untracking O(1); the moved array learns its new slot.
    qaArray* last = arrays_.back();
    arrays_[a->frameSlot] = last;
    last->frameSlot = a->frameSlot;
    arrays_.pop_back();
    a->frame = nullptr;
    a->frameSlot = 0;
}

std::vector<qaArray*> Frame::takeArrays() noexcept {
    std::vector<qaArray*> taken;
    taken.swap(arrays_);
    // Arrays handed out lose their frame link, so a later untrack on them does nothing.
    for (qaArray* a : taken) a->frame = nullptr;
    return taken;
}

std::unordered_set<void*> Frame::takeBlocks() noexcept {
    std::unordered_set<void*> taken;
    taken.swap(blocks_);
    return taken;
}

}  // namespace qlx::detail
