// FieldInput: a host array prepared as the data a field's setExtValue takes.
#pragma once

#include "qlx.h"
#include "scene/HostText.h"

#include <cstddef>
#include <vector>

namespace tarnview {

// Text is passed as one terminated text, a cell array as an array of texts (none for an empty
// cell array), any other array as its raw column-major data. The texts live as long as this object.
class FieldInput {
public:
    // value must not be sparse. Returns false from valid() when a cell element is not text.
    explicit FieldInput(const qaArray* value);

    bool valid() const noexcept { return valid_; }
    int classId() const noexcept { return classId_; }
    std::size_t rows() const noexcept { return rows_; }
    std::size_t columns() const noexcept { return columns_; }
    const void* data() const noexcept { return data_; }

private:
    int classId_;
    std::size_t rows_;
    std::size_t columns_;
    const void* data_ = nullptr;
    bool valid_ = true;
    std::vector<HostText> texts_;
    std::vector<const char*> textPointers_;
};

}  // namespace tarnview
