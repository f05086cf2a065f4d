// FieldInput: text, cells of text and raw data for the field interface.
#include "scene/FieldInput.h"

namespace tarnview {

namespace {

// An unset cell element stands for an empty double array, as the host shows it.
bool isUnset(const qaArray* value) { return value == nullptr; }

}  // namespace

FieldInput::FieldInput(const qaArray* value)
    : classId_(isUnset(value) ? qaDOUBLE_CLASS : qaGetClassID(value)), rows_(qaGetM(value)), columns_(qaGetN(value)) {
    if (isUnset(value)) return;
    if (qaIsChar(value)) {
        texts_.emplace_back(value);
        data_ = texts_.front().c_str();
    } else if (qaIsCell(value)) {
        const std::size_t count = qaGetNumberOfElements(value);
        if (count == 0) return;
        texts_.reserve(count);
        textPointers_.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const qaArray* element = qaGetCell(value, i);
            if (!qaIsChar(element)) {
                valid_ = false;
                return;
            }
            textPointers_.push_back(texts_.emplace_back(element).c_str());
        }
        data_ = textPointers_.data();
    } else {
        data_ = qaGetData(value);
    }
}

}  // namespace tarnview
