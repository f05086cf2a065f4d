// Cells and structures: storing and reading their elements and fields.
#include "ArrayCopy.hpp"
#include "Runtime.hpp"
#include "qlx.h"
#include "qlxhost.hpp"

#include <cstring>
#include <string>

using namespace qlx::detail;

namespace {

// Always throws, naming the class of the array it got, or "no array" when the handle is null, so
// callers need nothing after the call.
[[noreturn]] void raiseWrongClass(const char* operation, const char* wanted, const qaArray* a) {
    throw qlx::HostError("QLX:wrongclass", std::string(operation) + " needs " + wanted + "; got " +
                                               (a == nullptr ? "no array" : std::string("a ") + qlx::className(a->classId) + " array") +
                                               ".");
}

// Indexes are unsigned and compared with count directly, so with count 0 every index is out of
// range.
void checkIndex(qaIndex index, qaSize count) {
    if (index >= count)
        throw qlx::HostError("QLX:indexoutofrange", "Index " + std::to_string(index) +
                                                        " is out of range for an array of " + std::to_string(count) +
                                                        " elements.");
}

// Would storing candidate into container make a cycle? Only an array that holds something can
// be an ancestor, which keeps the common case (filling containers top-down) free of the walk.
bool isSelfOrAncestor(const qaArray* candidate, const qaArray* container) {
    if (candidate == container) return true;
    if (candidate->storedElements == 0) return false;
    // The walk goes upward from the container through parent links. Finding the candidate there
    // means storing it would place it inside itself.
    for (const qaArray* c = container->parent; c != nullptr; c = c->parent)
        if (c == candidate) return true;
    return false;
}

// Puts value into a container slot, which then owns it. A value that cannot simply change owner
// (already stored somewhere, an argument of a running call, or the container itself or one of its
// ancestors) is stored as a copy, so that no array ever has two owners.
void storeElement(qaArray* container, std::size_t slot, qaArray* value) {
    Runtime& rt = Runtime::instance();
    qaArray*& place = container->elements[slot];
    // Storing the value a slot already holds returns at once. Going on would hand it over again
    // and then destroy it as the slot's old value.
    if (value != nullptr && place == value) return;
    qaArray* stored = value;
    if (value != nullptr) {
        if (!rt.arrays().contains(value))
            throw qlx::HostError("QLX:invalidarray", "The value to store is not a live array.");
        // A value that can change owner is untracked from its frame and stored as it is. Any other
        // value is replaced by a deep copy made with no frame, so the caller's array keeps its own
        // owner.
        if (rt.isTransferable(value) && !isSelfOrAncestor(value, container))
            rt.retrack(value, nullptr);
        else
            stored = duplicateTree(value, nullptr);
        stored->parent = container;
    }
    qaArray* old = place;
    place = stored;
    // The count rises only for a non-null new value and falls only for a non-null old one.
    // Replacing a value with null drops it by one. isSelfOrAncestor relies on this count to skip
    // its walk.
    container->storedElements += (stored != nullptr ? 1 : 0);
    container->storedElements -= (old != nullptr ? 1 : 0);
    // The old value is detached and destroyed with everything under it, after the slot already
    // points at the new value.
    if (old != nullptr) {
        old->parent = nullptr;
        rt.arrays().destroyTree(old);
    }
}

// Exact, case-sensitive match in field order. A null name or an unknown field gives -1.
int findField(const qaArray* s, const char* name) {
    if (name == nullptr) return -1;
    for (std::size_t i = 0; i < s->fieldNames.size(); ++i)
        if (s->fieldNames[i] == name) return static_cast<int>(i);
    return -1;
}

// Slots are element-major. With 3 fields, element 2, field 1 sits at slot 2*3+1 = 7. Nothing is
// checked here, so callers must check the index and field first.
qaArray* fieldSlot(const qaArray* s, qaIndex index, int field) {
    return s->elements[index * s->fieldNames.size() + static_cast<std::size_t>(field)];
}

}  // namespace

extern "C" {

QLX_API void qaSetCell(qaArray* cell, qaIndex index, qaArray* value) {
    if (!qaIsCell(cell)) raiseWrongClass("qaSetCell", "a cell array", cell);
    checkIndex(index, cell->count);
    storeElement(cell, index, value);
}

QLX_API void qaSetField(qaArray* s, qaIndex index, const char* name, qaArray* value) {
    if (!qaIsStruct(s)) raiseWrongClass("qaSetField", "a struct array", s);
    checkIndex(index, s->count);
    const int field = findField(s, name);
    // A null name reaches this error too, since findField gives -1 for it, and it is reported as
    // an empty field name.
    if (field < 0)
        throw qlx::HostError("QLX:nosuchfield",
                             std::string("The structure has no field '") + (name == nullptr ? "" : name) + "'.");
    storeElement(s, index * s->fieldNames.size() + static_cast<std::size_t>(field), value);
}

QLX_API void qaSetFieldByNumber(qaArray* s, qaIndex index, int fieldnumber, qaArray* value) {
    if (!qaIsStruct(s)) raiseWrongClass("qaSetFieldByNumber", "a struct array", s);
    checkIndex(index, s->count);
    // Negative and too-large field numbers are both rejected before the slot is computed.
    if (fieldnumber < 0 || static_cast<std::size_t>(fieldnumber) >= s->fieldNames.size())
        throw qlx::HostError("QLX:indexoutofrange", "Field number " + std::to_string(fieldnumber) +
                                                        " is out of range for a structure of " +
                                                        std::to_string(s->fieldNames.size()) + " fields.");
    storeElement(s, index * s->fieldNames.size() + static_cast<std::size_t>(fieldnumber), value);
}

// Unlike the setters, the getters return null for a wrong class or an out-of-range index instead
// of throwing. The array returned stays owned by its container.
QLX_API qaArray* qaGetCell(const qaArray* cell, qaIndex index) {
    if (!qaIsCell(cell) || index >= cell->count) return nullptr;
    return cell->elements[index];
}

QLX_API qaArray* qaGetField(const qaArray* s, qaIndex index, const char* name) {
    if (!qaIsStruct(s) || index >= s->count) return nullptr;
    const int field = findField(s, name);
    return field < 0 ? nullptr : fieldSlot(s, index, field);
}

}  // extern "C"

namespace qlx {

QLX_API int numberOfFields(const qaArray* s) {
    return qaIsStruct(s) ? static_cast<int>(s->fieldNames.size()) : 0;
}

// The pointer refers to the struct's own stored name, and numberOfFields makes a non-struct give
// null.
QLX_API const char* fieldName(const qaArray* s, int fieldNumber) {
    if (fieldNumber < 0 || fieldNumber >= numberOfFields(s)) return nullptr;
    return s->fieldNames[static_cast<std::size_t>(fieldNumber)].c_str();
}

QLX_API qaArray* getFieldByNumber(const qaArray* s, qaIndex index, int fieldNumber) {
    if (!qaIsStruct(s) || index >= s->count || fieldNumber < 0 || fieldNumber >= numberOfFields(s)) return nullptr;
    return fieldSlot(s, index, fieldNumber);
}

QLX_API qaArray* duplicateArray(const qaArray* a) {
    Runtime& rt = Runtime::instance();
    // A handle the store does not hold gives null. The copy is tracked by the current call frame.
    if (!rt.arrays().contains(a)) return nullptr;
    return duplicateTree(a, rt.currentFrame());
}

}  // namespace qlx
