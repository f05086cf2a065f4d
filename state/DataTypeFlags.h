// DataTypeFlags: how field values of the logical, int32 and single classes are handed to the host.
#pragma once

namespace tarnview {

struct DataTypeFlags {
    bool logicalAsChar = false;  // preference DataTypeBool "char"
    bool int32AsDouble = false;  // preference DataTypeInt32 "double"
    bool singleAsDouble = false; // preference DataTypeFloat "double"
};

}  // namespace tarnview
