// The host array value behind the opaque qaArray handle, with its ownership bookkeeping.
#pragma once

#include "qlx.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qlx::detail {

class Frame;

// Zero-filled element storage. Words keep every element type aligned; there is always at least one
// word, so the data pointer of an empty array is still a valid, non-null address of its class.
class ElementBuffer {
public:
    ElementBuffer() = default;
    explicit ElementBuffer(std::size_t bytes) : words_(bytes / sizeof(std::uint64_t) + 1, 0) {}
    void* data() noexcept { return words_.data(); }
    const void* data() const noexcept { return words_.data(); }
    bool allocated() const noexcept { return !words_.empty(); }

private:
    std::vector<std::uint64_t> words_;
};

}  // namespace qlx::detail

// Every array the runtime knows is owned by the runtime's ArrayStore; the pointers inside (elements,
// parent, frame) describe relations, never ownership.
struct qaArray_tag {
    qaClassID classId = qaUNKNOWN_CLASS;
    bool complex = false;
    bool sparse = false;
    std::vector<qaSize> dims{0, 0};  // at least two; no trailing singleton beyond the second
    qaSize count = 0;                // number of elements (product of dims)

    qlx::detail::ElementBuffer real;  // numeric, logical and char data; sparse: nzmax values
    qlx::detail::ElementBuffer imag;  // complex only

    std::vector<qaIndex> ir;  // sparse: nzmax row indices
    std::vector<qaIndex> jc;  // sparse: n + 1 column starts
    qaSize nzmax = 0;

    std::vector<std::string> fieldNames;  // struct only, in order
    std::vector<qaArray*> elements;       // cell: count; struct: count * fields (element-major)
    std::size_t storedElements = 0;       // how many of elements are non-null

    // Ownership: a free-standing array may be tracked by one call frame; a stored one has a parent.
    qlx::detail::Frame* frame = nullptr;
    std::size_t frameSlot = 0;
    qaArray* parent = nullptr;
    mutable int borrowed = 0;  // > 0 while it is an argument of a running module call
};
