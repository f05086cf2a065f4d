/*
 * Builds unregistered arrays of each class and checks every size product for overflow. makeShell
 * normalises the dimension list and computes count. Each maker then adds the storage for its class
 * inside withMemoryCheck. withMemoryCheck turns bad_alloc and length_error into the same
 * QLX:outofmemory error that overflow raises. Struct field names are checked before any memory is
 * taken.
 */
#include "ArrayFactory.hpp"

#include "qlxhost.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <set>

namespace qlx::detail {
namespace {

constexpr qaSize kMaxSize = std::numeric_limits<qaSize>::max();

[[noreturn]] void raiseTooLarge() {
    throw HostError("QLX:outofmemory", "Out of memory: the array is too large.");
}

// Tests for overflow by division: with b nonzero, a * b fits exactly when a <= max / b. When b is
// 0 the product is always 0.
qaSize checkedProduct(qaSize a, qaSize b) {
    if (b != 0 && a > kMaxSize / b) raiseTooLarge();
    return a * b;
}

// Two dimensions at least; singleton dimensions beyond the second carry no information.
std::unique_ptr<qaArray> makeShell(std::span<const qaSize> dims, qaClassID classId) {
    auto a = std::make_unique<qaArray>();
    a->classId = classId;
    // Examples: {} becomes {0, 1}, {5} becomes {5, 1} and {2, 3, 1, 1} becomes {2, 3}; ones inside
    // the list are kept.
    a->dims.assign(dims.begin(), dims.end());
    while (a->dims.size() < 2) a->dims.push_back(a->dims.empty() ? 0 : 1);
    while (a->dims.size() > 2 && a->dims.back() == 1) a->dims.pop_back();
    // Both the whole product and the product after the first dimension (qaGetN) must be exact.
    qaSize trailing = 1;
    for (std::size_t i = 1; i < a->dims.size(); ++i) trailing = checkedProduct(trailing, a->dims[i]);
    a->count = checkedProduct(a->dims[0], trailing);
    return a;
}

// Cell, struct, void and unknown classes have element size 0 and so are not full classes.
bool isFullClass(qaClassID classId) {
    return elementSize(classId) != 0;
}

template <class Make>
std::unique_ptr<qaArray> withMemoryCheck(Make make) {
    // raiseTooLarge is noreturn, so the catch blocks need no return statement.
    try {
        return make();
    } catch (const std::bad_alloc&) {
        raiseTooLarge();
    } catch (const std::length_error&) {
        raiseTooLarge();
    }
}

}  // namespace

std::unique_ptr<qaArray> makeFullArray(std::span<const qaSize> dims, qaClassID classId, bool complex) {
    if (!isFullClass(classId))
        throw HostError("QLX:wrongclass", std::string("Cannot make a numeric array of class '") +
                                              className(classId) + "'.");
    // Only double has accessors for an imaginary part (qaGetPi).
    if (complex && classId != qaDOUBLE_CLASS)
        throw HostError("QLX:wrongclass",
                        std::string("A ") + className(classId) + " array cannot be complex.");
    return withMemoryCheck([&] {
        auto a = makeShell(dims, classId);
        const qaSize bytes = checkedProduct(a->count, elementSize(classId));
        // Requests within eight bytes of the size limit are refused as too large.
        if (bytes > kMaxSize - sizeof(std::uint64_t)) raiseTooLarge();
        a->complex = complex;
        a->real = ElementBuffer(bytes);
        if (complex) a->imag = ElementBuffer(bytes);
        return a;
    });
}

std::unique_ptr<qaArray> makeSparseArray(qaSize m, qaSize n, qaSize nzmax, bool complex) {
    return withMemoryCheck([&] {
        const qaSize dims[] = {m, n};
        auto a = makeShell(dims, qaDOUBLE_CLASS);
        a->sparse = true;
        a->complex = complex;
        a->nzmax = nzmax;
        const qaSize bytes = checkedProduct(nzmax, sizeof(double));
        // n == kMaxSize is refused because jc needs n + 1 entries, which would wrap to zero.
        if (bytes > kMaxSize - sizeof(std::uint64_t) || n == kMaxSize) raiseTooLarge();
        a->real = ElementBuffer(bytes);
        if (complex) a->imag = ElementBuffer(bytes);
        // One spare row index keeps qaGetIr non-null for nzmax 0, like the data pointers.
        a->ir.assign(nzmax + (nzmax == 0 ? 1 : 0), 0);
        // n + 1 zero column starts mean every column holds no entries yet.
        a->jc.assign(n + 1, 0);
        return a;
    });
}

std::unique_ptr<qaArray> makeCellArray(std::span<const qaSize> dims) {
    return withMemoryCheck([&] {
        auto a = makeShell(dims, qaCELL_CLASS);
        a->elements.assign(a->count, nullptr);
        return a;
    });
}

std::unique_ptr<qaArray> makeStructArray(std::span<const qaSize> dims, std::vector<std::string> fieldNames) {
    std::set<std::string_view> seen;
    for (const std::string& name : fieldNames) {
        if (name.empty()) throw HostError("QLX:invalidfieldname", "A field name cannot be empty.");
        // insert reports false for a name already in the set, which is how duplicates are found.
        if (!seen.insert(name).second)
            throw HostError("QLX:invalidfieldname", "Duplicate field name '" + name + "'.");
    }
    return withMemoryCheck([&] {
        auto a = makeShell(dims, qaSTRUCT_CLASS);
        // There is one slot per field per struct element: a 2 x 3 struct with fields a and b has
        // 12 slots, all null.
        a->elements.assign(checkedProduct(a->count, fieldNames.size()), nullptr);
        a->fieldNames = std::move(fieldNames);
        return a;
    });
}

}  // namespace qlx::detail
