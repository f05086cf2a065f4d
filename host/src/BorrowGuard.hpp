// Marks the arguments of a running call as borrowed, so that the callee can neither destroy them
// nor take them over (it gets copies where it would take ownership).
#pragma once

#include "Runtime.hpp"

#include <span>
#include <vector>

namespace qlx::detail {

class BorrowGuard {
public:
    explicit BorrowGuard(std::span<const qaArray* const> args) {
        const ArrayStore& store = Runtime::instance().arrays();
        borrowed_.reserve(args.size());
        for (const qaArray* a : args) {
            if (!store.contains(a)) continue;
            ++a->borrowed;
            borrowed_.push_back(a);
        }
    }
    ~BorrowGuard() {
        const ArrayStore& store = Runtime::instance().arrays();
        // An argument stored inside another argument may have gone with its container.
        for (const qaArray* a : borrowed_)
            if (store.contains(a)) --a->borrowed;
    }
    BorrowGuard(const BorrowGuard&) = delete;
    BorrowGuard& operator=(const BorrowGuard&) = delete;

private:
    std::vector<const qaArray*> borrowed_;
};

}  // namespace qlx::detail
