// Small builders for the results commands hand back to the host.
#pragma once

#include "qlx.h"

#include <span>

namespace tarnview {

inline qaArray* doubleResult(double value) { return qaCreateDoubleScalar(value); }
inline qaArray* logicalResult(bool value) { return qaCreateLogicalScalar(value); }
inline qaArray* stringResult(const char* text) { return qaCreateString(text); }

// A count x 1 double column filled by fill (which gets the column's elements to write).
template <class Fill>
qaArray* doubleColumn(qaSize count, Fill&& fill) {
    qaArray* column = qaCreateDoubleMatrix(count, 1, qaREAL);
    fill(std::span<double>(qaGetPr(column), count));
    return column;
}

// The identifiers of a registry, ascending, as a count x 1 double column (0 x 1 when empty).
template <class Registry>
qaArray* identifierColumn(const Registry& registry) {
    return doubleColumn(registry.count(), [&](std::span<double> out) { registry.listIdentifiers(out); });
}

}  // namespace tarnview
