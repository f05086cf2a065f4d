/*
 * Registers arrays under their own address and tears down whole trees. destroyTree walks elements
 * with an explicit stack, untracks each node from its frame and frees it. Pointers that are
 * unknown or already freed are skipped.
 */
#include "ArrayStore.hpp"

#include "Frame.hpp"

#include <vector>

namespace qlx::detail {

qaArray* ArrayStore::add(std::unique_ptr<qaArray> a) {
    qaArray* raw = a.get();
    arrays_.emplace(raw, std::move(a));
    return raw;
}

void ArrayStore::destroyTree(qaArray* a) noexcept {
    std::vector<qaArray*> pending{a};
    while (!pending.empty()) {
        qaArray* next = pending.back();
        pending.pop_back();
        auto found = arrays_.find(next);
        if (found == arrays_.end()) continue;
        for (qaArray* element : next->elements)
            if (element != nullptr) pending.push_back(element);
        if (next->frame != nullptr) next->frame->untrack(next);
        arrays_.erase(found);
    }
}

}  // namespace qlx::detail
