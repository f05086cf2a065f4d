// Element sizes and names of the array classes.
#include "qlxhost.hpp"

#include <cstdint>

namespace qlx {

// Bytes per element for classes with dense data. Cell, struct, void and any unlisted value give 0,
// and makeFullArray uses that 0 to reject them. Logical and char sizes follow the qaLogical and
// qaChar types.
QLX_API std::size_t elementSize(qaClassID classid) {
    switch (classid) {
        case qaLOGICAL_CLASS: return sizeof(qaLogical);
        case qaCHAR_CLASS: return sizeof(qaChar);
        case qaDOUBLE_CLASS: return sizeof(double);
        case qaSINGLE_CLASS: return sizeof(float);
        case qaINT8_CLASS:
        case qaUINT8_CLASS: return 1;
        case qaINT16_CLASS:
        case qaUINT16_CLASS: return 2;
        case qaINT32_CLASS:
        case qaUINT32_CLASS: return 4;
        case qaINT64_CLASS:
        case qaUINT64_CLASS: return 8;
        default: return 0;
    }
}

// Names used in error messages, for example makeFullArray's "A int32 array cannot be complex." Any
// value outside the list reads as "unknown".
QLX_API const char* className(qaClassID classid) {
    switch (classid) {
        case qaCELL_CLASS: return "cell";
        case qaSTRUCT_CLASS: return "struct";
        case qaLOGICAL_CLASS: return "logical";
        case qaCHAR_CLASS: return "char";
        case qaVOID_CLASS: return "void";
        case qaDOUBLE_CLASS: return "double";
        case qaSINGLE_CLASS: return "single";
        case qaINT8_CLASS: return "int8";
        case qaUINT8_CLASS: return "uint8";
        case qaINT16_CLASS: return "int16";
        case qaUINT16_CLASS: return "uint16";
        case qaINT32_CLASS: return "int32";
        case qaUINT32_CLASS: return "uint32";
        case qaINT64_CLASS: return "int64";
        case qaUINT64_CLASS: return "uint64";
        default: return "unknown";
    }
}

}  // namespace qlx
