/*
 * Makes a deep copy of an array tree and registers every node with the runtime's array store.
 * copyNode copies one node's fields but leaves its element slots null. duplicateTree walks the
 * source with an explicit stack of (source, copy) pairs, copying each non-null element and linking
 * it to its new parent and slot. If anything throws, the partial copy is destroyed from the top
 * before the exception is rethrown.
 */
#include "ArrayCopy.hpp"

#include "Runtime.hpp"
#include "qlxhost.hpp"

#include <memory>
#include <utility>
#include <vector>

namespace qlx::detail {
namespace {

// Everything but the elements (left empty) and the ownership bookkeeping (left fresh).
std::unique_ptr<qaArray> copyNode(const qaArray& source) {
    auto copy = std::make_unique<qaArray>();
    copy->classId = source.classId;
    copy->complex = source.complex;
    copy->sparse = source.sparse;
    copy->dims = source.dims;
    copy->count = source.count;
    copy->real = source.real;
    copy->imag = source.imag;
    copy->ir = source.ir;
    copy->jc = source.jc;
    copy->nzmax = source.nzmax;
    copy->fieldNames = source.fieldNames;
    copy->elements.assign(source.elements.size(), nullptr);
    copy->storedElements = source.storedElements;
    return copy;
}

}  // namespace

qaArray* duplicateTree(const qaArray* source, Frame* frame) {
    ArrayStore& store = Runtime::instance().arrays();
    qaArray* top = store.add(copyNode(*source));
    try {
        // Iterative, so that deep nesting cannot exhaust the stack.
        std::vector<std::pair<const qaArray*, qaArray*>> pending{{source, top}};
        while (!pending.empty()) {
            auto [from, to] = pending.back();
            pending.pop_back();
            for (std::size_t i = 0; i < from->elements.size(); ++i) {
                const qaArray* element = from->elements[i];
                if (element == nullptr) continue;
                // Each copy is placed in its parent's slot as soon as it is registered, so
                // destroyTree(top) on an exception reaches every node added so far.
                qaArray* copy = store.add(copyNode(*element));
                copy->parent = to;
                to->elements[i] = copy;
                pending.emplace_back(element, copy);
            }
        }
        if (frame != nullptr) frame->track(top);
    } catch (...) {
        store.destroyTree(top);
        throw;
    }
    return top;
}

}  // namespace qlx::detail
