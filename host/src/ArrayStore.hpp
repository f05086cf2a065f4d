// Owner of every live array: creation registers an array here, destruction removes it and its elements.
#pragma once

#include "Array.hpp"

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace qlx::detail {

class ArrayStore {
public:
    qaArray* add(std::unique_ptr<qaArray> a);
    bool contains(const qaArray* a) const noexcept { return a != nullptr && arrays_.count(a) != 0; }
    // Removes a and everything stored in it (iteratively: nesting depth never exhausts the stack).
    // The caller clears any container slot that still points at a.
    void destroyTree(qaArray* a) noexcept;
    std::size_t size() const noexcept { return arrays_.size(); }

private:
    std::unordered_map<const qaArray*, std::unique_ptr<qaArray>> arrays_;
};

}  // namespace qlx::detail
