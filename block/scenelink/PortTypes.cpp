// The table of port data types, in index order.
#include "block/scenelink/PortTypes.h"

#include <array>

namespace tarnview::scenelink {

namespace {

// Ten entries: indices 0 to 8 are the built-in types, and index 9 holds the unknown class.
constexpr std::array<qaClassID, 10> kClasses{qaDOUBLE_CLASS, qaSINGLE_CLASS, qaINT8_CLASS,   qaUINT8_CLASS,
                                             qaINT16_CLASS,  qaUINT16_CLASS, qaINT32_CLASS, qaUINT32_CLASS,
                                             qaLOGICAL_CLASS, qaUNKNOWN_CLASS};

}  // namespace

qaClassID classOfDataType(int dataType) noexcept {
    // For example, 1 gives qaSINGLE_CLASS, while 9 or -1 gives qaUNKNOWN_CLASS.
    return dataType >= 0 && dataType < 9 ? kClasses[static_cast<std::size_t>(dataType)] : qaUNKNOWN_CLASS;
}

int dataTypeOfClass(qaClassID classId) noexcept {
    // Only indices 0 to 8 are searched, so qaUNKNOWN_CLASS and every other class map to 9.
    for (int i = 0; i < 9; ++i)
        if (kClasses[static_cast<std::size_t>(i)] == classId) return i;
    return 9;
}

}  // namespace tarnview::scenelink
