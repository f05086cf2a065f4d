// Reading a field for the host.
#include "scene/FieldRead.h"

#include "vrml/VrmlField.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace tarnview {

namespace {

// Lets a freshly created host array be destroyed if the function is left by an exception before
// the array is handed back with release.
struct ArrayDeleter {
    void operator()(qaArray* array) const noexcept { qaDestroyArray(array); }
};
using OwnedArray = std::unique_ptr<qaArray, ArrayDeleter>;

// Maps the field's natural class to the one handed to the host: with int32AsDouble set, an int32
// field is read as double; logical becomes char only with logicalAsChar.
int preferredClass(int natural, const DataTypeFlags& dataTypes) {
    if (natural == qaLOGICAL_CLASS) return dataTypes.logicalAsChar ? qaCHAR_CLASS : natural;
    if (natural == qaINT32_CLASS && dataTypes.int32AsDouble) return qaDOUBLE_CLASS;
    if (natural == qaSINGLE_CLASS && dataTypes.singleAsDouble) return qaDOUBLE_CLASS;
    return natural;
}

[[noreturn]] void unreadable() { qlxErrMsgIdAndTxt("VR:invalidfield", "Invalid field."); }

qaArray* readText(const VrmlField& field) {
    const char* text = nullptr;
    if (!field.getExtValue(qaCHAR_CLASS, &text)) unreadable();
    return qaCreateString(text);
}

// A list of texts fills the first rows elements of a rows x columns cell array.
qaArray* readTexts(const VrmlField& field, std::size_t rows, std::size_t columns) {
    const char* const* texts = nullptr;
    if (!field.getExtValue(qaCELL_CLASS, &texts)) unreadable();
    OwnedArray cell(qaCreateCellMatrix(rows, columns));
    // Never writes past the cell: with rows 3 and columns 0 the cell has no elements and count is
    // 0; a null list leaves every element unset.
    const std::size_t count = std::min(rows, qaGetNumberOfElements(cell.get()));
    for (std::size_t i = 0; i < count && texts != nullptr; ++i) qaSetCell(cell.get(), i, qaCreateString(texts[i]));
    return cell.release();
}

qaArray* readElements(const VrmlField& field, int classId, std::size_t rows, std::size_t columns) {
    OwnedArray matrix(classId == qaLOGICAL_CLASS
                          ? qaCreateLogicalMatrix(rows, columns)
                          : qaCreateNumericMatrix(rows, columns, static_cast<qaClassID>(classId), qaREAL));
    // The field writes its elements straight into the new matrix's data, which has the rows x
    // columns shape the field reported.
    if (!field.getExtValue(classId, qaGetData(matrix.get()))) unreadable();
    return matrix.release();
}

}  // namespace

qaArray* readField(const VrmlField& field, const DataTypeFlags& dataTypes) {
    int natural = 0;
    std::size_t rows = 0;
    std::size_t columns = 0;
    // The field reports its natural class and shape; a text read ignores the shape.
    field.getExtValueType(&natural, &rows, &columns);
    const int classId = preferredClass(natural, dataTypes);
    switch (classId) {
        case qaCHAR_CLASS: return readText(field);
        case qaCELL_CLASS: return readTexts(field, rows, columns);
        default: return readElements(field, classId, rows, columns);
    }
}

}  // namespace tarnview
